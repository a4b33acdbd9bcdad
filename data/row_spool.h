#pragma once
// Rows kept in a temporary file instead of memory: for a run over more rows than memory should
// hold. Rows are appended once, in order, then read back by their index; a block of rows is read
// at a time, so a reader that goes through them in order reads the file once.

#include "data/record_set.h"

#include <QTemporaryFile>
#include <QVariantList>

#include <memory>
#include <vector>

class QDataStream;

class RowSpool
{
public:
    RowSpool();
    ~RowSpool();
    RowSpool(const RowSpool &) = delete;
    RowSpool &operator=(const RowSpool &) = delete;

    // Appends a row after the last one. Rows may be appended until the first one is read.
    DataResult append(const QVariantList &row);
    qint64 count() const { return m_count; }
    // Row index (0 to count − 1); an empty list when it cannot be read (the file was lost).
    QVariantList at(qint64 index) const;
    // Drops every row.
    void clear();

private:
    static constexpr qint64 BlockRows = 512;

    bool readBlock(qint64 block) const;

    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QDataStream> m_stream;
    std::vector<qint64> m_blockStarts; // file offset of rows 0, BlockRows, 2 × BlockRows …
    qint64 m_count = 0;
    mutable bool m_reading = false;
    mutable qint64 m_cachedBlock = -1;
    mutable std::vector<QVariantList> m_cache;
};
