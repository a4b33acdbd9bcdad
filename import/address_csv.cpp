/*
 * Writes an address table as CSV text: one header row, then for each row its seven named fields,
 * the print flag and the honorific, every field quoted. SaveAddressCsv hands the bytes to
 * SaveFileBytes and returns only its message.
 */
#include "import/address_csv.h"

#include "common/save_file.h"
#include "data/record_set.h"

namespace {

void appendQuoted(QString &line, const QString &field)
{
    line += u'"';
    for (const QChar c : field) {
        // A double quote inside a field is doubled, so a"b is written as "a""b".
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

} // namespace

QByteArray AddressCsvBytes(const RecordSet &table)
{
    static const char *const columns[] = {"CustCode", "Name1", "Name2", "PostCode", "Add1", "Add2", "Bunrui"};
    int fields[std::size(columns)];
    for (std::size_t i = 0; i < std::size(columns); ++i)
        fields[i] = table.fieldIndex(QString::fromLatin1(columns[i]));
    const int printB = table.fieldIndex(QStringLiteral("PrintB"));
    const int keisho = table.fieldIndex(QStringLiteral("Keisho"));

    QString text
        = QStringLiteral("\"ID\",\"名前1\",\"名前2\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\",\"敬称\"\r\n");
    for (int pos = 0; pos < table.rowCount(); ++pos) {
        QString line;
        for (const int field : fields) {
            appendQuoted(line, field >= 0 ? table.valueAt(pos, field).toString() : QString());
            line += u',';
        }
        const QVariant flag = printB >= 0 ? table.valueAt(pos, printB) : QVariant();
        // A missing PrintB column or a null flag counts as printed and writes "Y".
        appendQuoted(line, flag.isNull() || flag.toBool() ? QStringLiteral("Y") : QStringLiteral("N"));
        line += u',';
        appendQuoted(line, keisho >= 0 ? table.valueAt(pos, keisho).toString() : QString());
        text += line;
        text += u"\r\n";
    }
    // The UTF-8 byte-order mark goes before the text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString SaveAddressCsv(const RecordSet &table, const QString &path)
{
    return SaveFileBytes(path, AddressCsvBytes(table)).message;
}
