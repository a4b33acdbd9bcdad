#pragma once
// One input fed through every reader of outside files: encoding detection and decoding, record
// joining and cell splitting of address text, the JSON list loader and the zip-code CSV reader.
// The replay test and the fuzzer (bench/fuzz_readers.cpp) share it, so an input the fuzzer
// finds faulty is kept in tests/data/fuzz and replayed by every test run.

#include "data/mem_table.h"
#include "datamodule/memory_tables.h"
#include "import/address_text.h"
#include "postal/zip_town_lookup.h"

#include <QByteArray>

inline void FeedReaders(const QByteArray &bytes)
{
    DetectEncoding(bytes.constData(), bytes.size());
    const AddressText text = DecodeAddressBytes(bytes);
    qsizetype lines = 0;
    for (const QString &record : AddressRecords(text.text, &lines))
        SplitAddressRecord(record, 16);
    SplitAddressText(text.text);
    IsMostlyUnreadable(text.text);

    MemTable list(QStringLiteral("CustDataMT"));
    list.setFields(CustDataMTFields());
    list.fromJson(bytes);

    const CsvRows rows = ParsePostalCsv(bytes);
    ZipTownRowsFromCsv(rows.rows);
}
