#include "data/row_spool.h"

#include <QDataStream>
#include <QDir>

RowSpool::RowSpool() = default;

RowSpool::~RowSpool() = default;

DataResult RowSpool::append(const QVariantList &row)
{
    if (m_reading)
        return DataResult::failure(QStringLiteral("読み出しを始めた一時ファイルには行を追加できません"));
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/lumetta-rows-XXXXXX"));
        if (!m_file->open()) {
            const QString reason = m_file->errorString();
            m_file.reset();
            return DataResult::failure(QStringLiteral("一時ファイルを作れません: ") + reason);
        }
        m_stream = std::make_unique<QDataStream>(m_file.get());
    }
    if (m_count % BlockRows == 0)
        m_blockStarts.push_back(m_file->pos());
    *m_stream << row;
    if (m_stream->status() != QDataStream::Ok)
        return DataResult::failure(QStringLiteral("一時ファイルに書き込めません: ") + m_file->errorString());
    ++m_count;
    return DataResult::success();
}

QVariantList RowSpool::at(qint64 index) const
{
    if (index < 0 || index >= m_count)
        return {};
    const qint64 block = index / BlockRows;
    if (block != m_cachedBlock && !readBlock(block))
        return {};
    return m_cache.at(size_t(index % BlockRows));
}

bool RowSpool::readBlock(qint64 block) const
{
    if (!m_reading) {
        m_reading = true;
        if (!m_file->flush())
            return false;
    }
    m_cachedBlock = -1;
    m_cache.clear();
    if (!m_file->seek(m_blockStarts.at(size_t(block))))
        return false;
    m_stream->resetStatus();
    const qint64 rows = std::min(BlockRows, m_count - block * BlockRows);
    m_cache.resize(size_t(rows));
    for (QVariantList &row : m_cache)
        *m_stream >> row;
    if (m_stream->status() != QDataStream::Ok) {
        m_cache.clear();
        return false;
    }
    m_cachedBlock = block;
    return true;
}

void RowSpool::clear()
{
    m_stream.reset();
    m_file.reset();
    m_blockStarts.clear();
    m_count = 0;
    m_reading = false;
    m_cachedBlock = -1;
    m_cache.clear();
}
