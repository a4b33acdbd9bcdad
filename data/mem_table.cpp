/*
 * Keeps a table's rows in memory on top of RecordSet and saves and loads them as a JSON document
 * with "table", "columns" and "rows". WriteTableJson streams only stored columns, through
 * appendJsonString and appendJsonValue, in one-megabyte pieces; writeJson, toJson and save all go
 * through it. fromJson parses and converts every row first through fromJsonValue and
 * ConvertFieldValue. Only then does it close the table, adopt the file's columns and name where
 * the table has none, swap in the rows and reopen, so a bad file leaves the table as it was.
 */
#include "data/mem_table.h"

#include "common/save_file.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>

// Keeps the given table name; fromJson fills it from the file only when it is empty.
MemTable::MemTable(const QString &tableName, QObject *parent)
    : RecordSet(parent)
    , m_tableName(tableName)
{
}

// Closes the table before installing the new column list.
void MemTable::setFields(const QList<FieldDef> &fields)
{
    close();
    setFieldList(fields);
}

// Opening loads nothing: the rows already sit in m_rows, as fromJson places them before it calls
// open().
DataResult MemTable::doOpen()
{
    return DataResult::success();
}

DataResult MemTable::emptyTable()
{
    // The pending change is dropped before the row store is replaced with an empty one.
    dropPendingChange();
    replaceRows({});
    return DataResult::success();
}

// Hands the rows' values to the caller and leaves the table empty. The values come in the order
// rowIndexAt gives for each position, not in storage order.
std::vector<QVariantList> MemTable::takeRows()
{
    dropPendingChange();
    std::vector<QVariantList> values;
    values.reserve(size_t(rowCount()));
    for (int pos = 0; pos < rowCount(); ++pos)
        values.push_back(std::move(m_rows[size_t(rowIndexAt(pos))].values));
    replaceRows({});
    return values;
}

// Appends one row by column name and posts it. Any failing setValue or post cancels the row, so no
// half-filled row stays. Values are set in QVariantMap's key order.
DataResult MemTable::appendRecord(const QVariantMap &values)
{
    DataResult result = append();
    if (!result)
        return result;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        result = setValue(it.key(), it.value());
        if (!result) {
            cancel();
            return result;
        }
    }
    result = post();
    if (!result)
        cancel();
    return result;
}

namespace {

// The writer streams the text itself: building a QJsonDocument for a large table costs more
// than a second in allocations.
void appendJsonString(QByteArray &out, QStringView text)
{
    // Escapes only what JSON requires: '"', '\\' and bytes below 0x20. The UTF-8 bytes of
    // non-ASCII characters go out unchanged.
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const uchar c = uchar(utf8.at(i));
        // Unchanged bytes are not copied one by one; the whole span since start is appended when
        // an escape is needed, or at the end.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.constData() + start, i - start);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += QByteArray::number(c, 16).rightJustified(2, '0');
        }
        start = i + 1;
    }
    out.append(utf8.constData() + start, utf8.size() - start);
    out += '"';
}

void appendJsonValue(QByteArray &out, const FieldDef &field, const QVariant &value)
{
    // Invalid and null variants both become JSON null.
    if (!value.isValid() || value.isNull()) {
        out += "null";
        return;
    }
    switch (field.type) {
    case FieldType::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case FieldType::Counter:
    case FieldType::Int32:
    case FieldType::Byte:
        // Integer columns are written as 64-bit integers.
        out += QByteArray::number(value.toLongLong());
        return;
    case FieldType::Double:
    case FieldType::Single:
        // The shortest text that reads back to the same double.
        out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return;
    case FieldType::DateTime:
        // Date-times go out as ISO text with milliseconds, the form parseDateTimeText tries first
        // on load.
        appendJsonString(out, value.toDateTime().toString(Qt::ISODateWithMs));
        return;
    case FieldType::Blob:
        // Base64 has no characters that need escaping, so the quotes are added directly.
        out += '"';
        out += value.toByteArray().toBase64();
        out += '"';
        return;
    default:
        // Text, NarrowText and any other type go out as strings.
        appendJsonString(out, value.toString());
    }
}

bool fromJsonValue(const FieldDef &field, const QJsonValue &json, QVariant *out)
{
    // A key missing from the row object gives an undefined value, which is read as null like an
    // explicit null.
    if (json.isNull() || json.isUndefined()) {
        *out = QVariant();
        return true;
    }
    if (field.type == FieldType::Blob) {
        if (!json.isString())
            return false;
        // Strict decoding: any invalid Base64 character fails the value instead of being skipped.
        const auto decoded
            = QByteArray::fromBase64Encoding(json.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        *out = *decoded;
        return true;
    }
    // Nested arrays and objects never fit a column.
    if (json.isArray() || json.isObject())
        return false;
    // JSON numbers arrive as doubles, so an Int32 column accepts 3 or 3.0 but refuses 3.5.
    return ConvertFieldValue(field, json.toVariant(), out);
}

} // namespace

// Writes the document for any row source. rowAt(r) must return a row's full value list, indexed
// like fields, for r from 0 to rowCount - 1. Returns false as soon as a device write comes up
// short.
bool WriteTableJson(QIODevice &device, const QString &tableName, const FieldList &fields, qint64 rowCount,
    const std::function<QVariantList(qint64)> &rowAt)
{
    // Only Data and InternalCalc columns are written; computed columns are left out of both the
    // column list and the rows.
    QList<int> stored;
    for (int f = 0; f < fields.size(); ++f) {
        if (fields.at(f).isStored())
            stored.append(f);
    }
    // The text goes out a piece at a time, so a large table never stands in memory twice.
    constexpr qsizetype Piece = 1 << 20;
    QByteArray out;
    out.reserve(Piece + 4096);
    const auto flush = [&device, &out] {
        // A short write counts as failure, and the buffer is emptied either way.
        const bool written = device.write(out) == out.size();
        out.clear();
        return written;
    };
    out += "{\"table\":";
    appendJsonString(out, tableName);
    out += ",\"columns\":[";
    for (int i = 0; i < stored.size(); ++i) {
        const FieldDef &def = fields.at(stored.at(i));
        out += i ? ",{\"name\":" : "{\"name\":";
        appendJsonString(out, def.name);
        out += ",\"type\":";
        appendJsonString(out, FieldTypeName(def.type));
        out += '}';
    }
    // Each row starts on its own line, and the array closes on a line of its own.
    out += "],\"rows\":[";
    // Each column's key, written once.
    QList<QByteArray> keys;
    for (int f : std::as_const(stored)) {
        QByteArray key;
        appendJsonString(key, fields.at(f).name);
        // The key text with its colon, built once rather than once per row.
        keys.append(key + ':');
    }
    for (qint64 r = 0; r < rowCount; ++r) {
        const QVariantList row = rowAt(r);
        out += r ? ",\n{" : "\n{";
        for (int i = 0; i < stored.size(); ++i) {
            if (i)
                out += ',';
            out += keys.at(i);
            // row.value() gives an invalid QVariant when the row is shorter than the field list,
            // and that is written as null.
            appendJsonValue(out, fields.at(stored.at(i)), row.value(stored.at(i)));
        }
        out += '}';
        // Flushing only between rows keeps each piece near 1 MiB plus one row.
        if (out.size() >= Piece && !flush())
            return false;
    }
    out += "\n]}\n";
    // The final flush writes the rest, so the result covers every write.
    return flush();
}

bool MemTable::writeJson(QIODevice &device)
{
    // Rows go out in the storage order of m_rows.
    return WriteTableJson(
        device, m_tableName, m_fields, qint64(m_rows.size()), [this](qint64 r) { return m_rows[size_t(r)].values; });
}

QByteArray MemTable::toJson()
{
    QByteArray json;
    QBuffer buffer(&json);
    // Writes into the byte array; the result of writeJson is not checked here.
    buffer.open(QIODevice::WriteOnly);
    writeJson(buffer);
    return json;
}

DataResult MemTable::save(const QString &path)
{
    // checkBrowseMode must succeed before anything is written; its failure is returned as it is.
    const DataResult posted = checkBrowseMode();
    if (!posted)
        return posted;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DataResult::failure(SaveFileOpenFailure(file).message);
    // When writing fails without the device recording an error, cancelWriting keeps QSaveFile from
    // replacing the file at path on commit.
    if (!writeJson(file) && file.error() == QFileDevice::NoError)
        file.cancelWriting();
    const SaveResult saved = CommitSaveFile(file);
    return saved ? DataResult::success() : DataResult::failure(saved.message);
}

DataResult MemTable::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DataResult::failure(QStringLiteral("%1 を読み込めません: %2").arg(path, file.errorString()));
    // The whole file is read into memory before parsing.
    const DataResult result = fromJson(file.readAll());
    if (!result)
        return DataResult::failure(path + QStringLiteral(": ") + result.message);
    return result;
}

DataResult MemTable::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // parseError.offset is where parsing stopped, and it is shown in the message.
    if (parseError.error != QJsonParseError::NoError)
        return DataResult::failure(QStringLiteral("JSON の解析に失敗しました (%1 文字目): %2")
                                       .arg(parseError.offset)
                                       .arg(parseError.errorString()));
    const QJsonObject root = doc.object();
    const QJsonValue columnsValue = root.value(QStringLiteral("columns"));
    const QJsonValue rowsValue = root.value(QStringLiteral("rows"));
    // doc.object() on a non-object document is empty, so columns and rows read as undefined and
    // this check fails too.
    if (!doc.isObject() || !columnsValue.isArray() || !rowsValue.isArray())
        return DataResult::failure(QStringLiteral("JSON にテーブルの columns と rows がありません"));

    // The file's columns, and the table's columns when it has none yet.
    QList<FieldDef> fileColumns;
    for (const QJsonValue &c : columnsValue.toArray()) {
        const QString name = c.toObject().value(QStringLiteral("name")).toString();
        FieldType type = FieldType::Text;
        // Each column needs a non-empty name and a type name that FieldTypeFromName knows; one bad
        // entry fails the whole load.
        if (name.isEmpty() || !FieldTypeFromName(c.toObject().value(QStringLiteral("type")).toString(), &type))
            return DataResult::failure(QStringLiteral("JSON の列定義が正しくありません"));
        fileColumns.append(FieldDef::of(name, type));
    }
    // A copy: m_fields stays untouched until every row has converted.
    FieldList target = m_fields;
    if (target.isEmpty())
        target.set(fileColumns);

    // For each column of the table: its key in the file's rows, or its default when the file
    // lacks it (names match exactly: a column name may end in a blank).
    struct Source
    {
        QString key;
        QVariant fallback;
    };
    QList<Source> sources;
    for (const FieldDef &def : target) {
        Source source;
        // Only stored columns are read from the file, matched by exact name; file columns the
        // table lacks are ignored.
        const bool inFile = def.isStored()
            && std::any_of(
                fileColumns.cbegin(), fileColumns.cend(), [&](const FieldDef &c) { return c.name == def.name; });
        if (inFile)
            source.key = def.name;
        else if (def.isStored() && def.defaultValue.isValid()
            && !ConvertFieldValue(def, def.defaultValue, &source.fallback))
            source.fallback = QVariant();
        sources.append(source);
    }

    const QJsonArray rowsArray = rowsValue.toArray();
    std::vector<Row> rows;
    rows.reserve(size_t(rowsArray.size()));
    for (qsizetype i = 0; i < rowsArray.size(); ++i) {
        const QJsonValue rowValue = rowsArray.at(i);
        if (!rowValue.isObject())
            return DataResult::failure(QStringLiteral("JSON の %1 行目が正しくありません").arg(i + 1));
        const QJsonObject object = rowValue.toObject();
        Row row;
        row.values.reserve(sources.size());
        for (int f = 0; f < sources.size(); ++f) {
            const Source &source = sources.at(f);
            // A null key marks a column that is not read from the file.
            if (source.key.isNull()) {
                row.values.append(source.fallback);
                continue;
            }
            QVariant v;
            // Any bad value stops the load with its 1-based row number, before the table is
            // touched.
            if (!fromJsonValue(target.at(f), object.value(source.key), &v))
                return DataResult::failure(
                    QStringLiteral("JSON の %1 行目の '%2' の値が正しくありません").arg(i + 1).arg(source.key));
            row.values.append(v);
        }
        rows.push_back(std::move(row));
    }

    // Everything is read: now replace the table's contents.
    beginUpdate();
    close();
    // A table that already has columns keeps them; the file's columns are adopted only by a table
    // with none.
    if (m_fields.isEmpty())
        setFieldList(target.defs());
    if (m_tableName.isEmpty())
        m_tableName = root.value(QStringLiteral("table")).toString();
    m_rows = std::move(rows);
    // The result of reopening is what the load returns.
    const DataResult opened = open();
    endUpdate();
    return opened;
}
