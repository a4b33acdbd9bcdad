/*
 * Writes rows with QDataStream to a temporary file and reads them back by index, BlockRows at a
 * time. append records the file offset where each block begins. The first reader() call flushes
 * the file, fixes its length and closes the spool to appends until clear() resets it. Each Reader
 * keeps a reference to the spool, so the spool must outlive its readers.
 */
#include "data/row_spool.h"

#include <QDataStream>
#include <QDir>

#include <unistd.h>

RowSpool::RowSpool() = default;

RowSpool::~RowSpool() = default;

DataResult RowSpool::append(const QVariantList &row)
{
    // m_end is set by the first reader(), so appending is refused from then until clear().
    if (m_end >= 0)
        return DataResult::failure(QStringLiteral("読み出しを始めた一時ファイルには行を追加できません"));
    if (!m_file) {
        // The file is made on the first append only, so a spool that never gets a row creates no
        // file.
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/lumetta-rows-XXXXXX"));
        if (!m_file->open()) {
            const QString reason = m_file->errorString();
            m_file.reset();
            return DataResult::failure(QStringLiteral("一時ファイルを作れません: ") + reason);
        }
        m_stream = std::make_unique<QDataStream>(m_file.get());
    }
    // Rows 0, 512, 1024 and so on each begin a block, and these offsets let a reader jump straight
    // to a block.
    if (m_count % BlockRows == 0)
        m_blockStarts.push_back(m_file->pos());
    *m_stream << row;
    if (m_stream->status() != QDataStream::Ok)
        return DataResult::failure(QStringLiteral("一時ファイルに書き込めません: ") + m_file->errorString());
    ++m_count;
    return DataResult::success();
}

std::unique_ptr<RowSpool::Reader> RowSpool::reader() const
{
    // The rows written so far reach the file before anyone reads it.
    if (m_end < 0)
        m_end = m_file && m_file->flush() ? m_file->size() : 0;
    return std::make_unique<Reader>(*this);
}

void RowSpool::clear()
{
    // The stream is released before the file it writes to.
    m_stream.reset();
    m_file.reset();
    m_blockStarts.clear();
    m_count = 0;
    m_end = -1;
}

RowSpool::Reader::Reader(const RowSpool &spool)
    : m_spool(spool)
{
}

QVariantList RowSpool::Reader::at(qint64 index)
{
    if (index < 0 || index >= m_spool.m_count)
        return {};
    // For example, row 1300 lies in block 2 at position 276.
    const qint64 block = index / BlockRows;
    if (block != m_cachedBlock && !readBlock(block))
        return {};
    return m_cache.at(size_t(index % BlockRows));
}

bool RowSpool::Reader::readBlock(qint64 block)
{
    // Cleared first, so a failed read leaves no stale block cached.
    m_cachedBlock = -1;
    m_cache.clear();
    const qint64 start = m_spool.m_blockStarts.at(size_t(block));
    // The last block ends at the file length fixed by reader().
    const qint64 end = size_t(block + 1) < m_spool.m_blockStarts.size() ? m_spool.m_blockStarts.at(size_t(block + 1))
                                                                        : m_spool.m_end;
    if (!m_spool.m_file || end <= start)
        return false;
    // Read at its offset without moving the file's position, so readers in other threads
    // do not disturb each other.
    QByteArray bytes(end - start, Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t got
            = ::pread(m_spool.m_file->handle(), bytes.data() + done, size_t(bytes.size() - done), start + done);
        // A short read is continued. An error, or the end of the file before the block is
        // complete, fails the read.
        if (got <= 0)
            return false;
        done += got;
    }
    QDataStream stream(bytes);
    // The last block may be partial: with 1300 rows, block 2 holds 1300 − 1024 = 276 rows.
    const qint64 rows = std::min(BlockRows, m_spool.m_count - block * BlockRows);
    m_cache.resize(size_t(rows));
    for (QVariantList &row : m_cache)
        stream >> row;
    if (stream.status() != QDataStream::Ok) {
        m_cache.clear();
        return false;
    }
    m_cachedBlock = block;
    return true;
}
