#pragma once
// The address CSV that the program writes for other programs and reads back like any address
// file: UTF-8 with a byte-order mark, CR LF, a header of nine names and every field quoted.

#include <QByteArray>
#include <QString>

class RecordSet;

// The rows of an address table as shown (filter and order applied): CustCode, Name1, Name2,
// PostCode, Add1, Add2, Bunrui, PrintB ("Y" or "N") and Keisho (the row's honorific, often empty).
QByteArray AddressCsvBytes(const RecordSet &table);
// Writes them atomically; the error text is empty when the file was written.
QString SaveAddressCsv(const RecordSet &table, const QString &path);
