#pragma once
// Rows kept in a temporary file instead of memory: for a run over more rows than memory should
// hold. Rows are appended once, in order, then read back by their index; a block of rows is read
// at a time, so a reader that goes through them in order reads the file once. Once the rows are
// written, readers of their own may read them at the same time from several threads.

#include "data/record_set.h"

#include <QTemporaryFile>
#include <QVariantList>

#include <memory>
#include <vector>

class QDataStream;

class RowSpool
{
public:
    // Reads the rows a block at a time into a cache of its own.
    class Reader
    {
    public:
        explicit Reader(const RowSpool &spool);
        // Row index (0 to count − 1); an empty list when it cannot be read (the file was lost).
        QVariantList at(qint64 index);

    private:
        bool readBlock(qint64 block);

        const RowSpool &m_spool;
        qint64 m_cachedBlock = -1;
        std::vector<QVariantList> m_cache;
    };

    RowSpool();
    ~RowSpool();
    RowSpool(const RowSpool &) = delete;
    RowSpool &operator=(const RowSpool &) = delete;

    // Appends a row after the last one. Rows may be appended until the first reader is made.
    DataResult append(const QVariantList &row);
    qint64 count() const { return m_count; }
    // A reader of the rows appended so far; no rows may be appended after it.
    std::unique_ptr<Reader> reader() const;
    // Drops every row; no reader of them may be used after.
    void clear();

private:
    static constexpr qint64 BlockRows = 512;

    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QDataStream> m_stream;
    std::vector<qint64> m_blockStarts; // file offset of rows 0, BlockRows, 2 × BlockRows …
    qint64 m_count = 0;
    mutable qint64 m_end = -1; // the file's length once the rows are written; -1 while writing
};
