/*
 * Converts one EnvelopeStyle row and one EnvFont row between database form (a QVariantMap or
 * QSqlRecord) and plain records, and derives label sizes from a style. A table pairs each stored
 * column name with the record member that holds it. FromMap, ToMap and ColumnNames all walk that
 * table, and std::visit picks a conversion from the member's type. Reading matches column names
 * case-insensitively through RowValues. Writing builds a map with ToMap and copies it into a
 * QSqlRecord by case-insensitive name. A second table maps each StyleItem to its Top/Left names
 * and members and is indexed by the enum value.
 */
#include "style/style_record.h"

#include "common/screen_scale.h"

#include <QHash>

#include <variant>

namespace {

using R = EnvelopeStyleRecord;
using Member = std::variant<qint32 R::*, double R::*, float R::*, bool R::*, QString R::*, QDateTime R::*>;

// One stored column. Which alternative the member pointer holds decides how FromMap and ToMap
// convert its value.
struct Column
{
    const char16_t *name;
    Member member;
};

// The columns of EnvelopeStyle in table order.
const Column StyleColumns[] = {
    {u"ID", &R::ID},
    {u"EnvelopeName", &R::EnvelopeName},
    {u"EnveloHeight", &R::EnveloHeight},
    {u"EnveloWidth", &R::EnveloWidth},
    {u"HoriVerti", &R::HoriVerti},
    {u"PostTop", &R::PostTop},
    {u"PostLeft", &R::PostLeft},
    {u"Add1Top", &R::Add1Top},
    {u"Add1Left", &R::Add1Left},
    {u"Add2Top", &R::Add2Top},
    {u"Add2Left", &R::Add2Left},
    {u"Name1Top", &R::Name1Top},
    {u"Name1Left", &R::Name1Left},
    {u"Name2Top", &R::Name2Top},
    {u"Name2Left", &R::Name2Left},
    {u"PostBarCodeTop", &R::PostBarCodeTop},
    {u"PostBarCodeLeft", &R::PostBarCodeLeft},
    {u"CustCodeTop", &R::CustCodeTop},
    {u"CustCodeLeft", &R::CustCodeLeft},
    {u"PrintCustCode", &R::PrintCustCode},
    {u"Hagaki", &R::Hagaki},
    {u"AddLine1", &R::AddLine1},
    {u"NameLine1", &R::NameLine1},
    {u"PostFrameTop", &R::PostFrameTop},
    {u"PostFrameLeft", &R::PostFrameLeft},
    {u"PostFrameWidthA", &R::PostFrameWidthA},
    {u"PostFrameWidthB", &R::PostFrameWidthB},
    {u"PostFrameWidthC", &R::PostFrameWidthC},
    {u"BottomMargin", &R::BottomMargin},
    {u"LeftMargin", &R::LeftMargin},
    {u"RightMargin", &R::RightMargin},
    {u"ColumnSpace", &R::ColumnSpace},
    {u"ColCount", &R::ColCount},
    {u"RowCount", &R::RowCount},
    {u"TopMargin", &R::TopMargin},
    {u"Fixed", &R::Fixed},
    {u"UserName", &R::UserName},
    {u"LastUserName", &R::LastUserName},
    {u"LastUseDateTime", &R::LastUseDateTime},
    {u"RegisteredDate", &R::RegisteredDate},
    {u"Private", &R::Private},
    {u"PostBarCodeSize", &R::PostBarCodeSize},
};

struct ItemColumns
{
    const char16_t *top;
    const char16_t *left;
    double R::*topMember;
    double R::*leftMember;
};

// Indexed by size_t(StyleItem), so entries must follow the enum order; for example
// StyleItem::Name1 is 3 and finds "Name1Top"/"Name1Left".
const ItemColumns ItemPositionColumns[] = {
    {u"PostTop", u"PostLeft", &R::PostTop, &R::PostLeft},
    {u"Add1Top", u"Add1Left", &R::Add1Top, &R::Add1Left},
    {u"Add2Top", u"Add2Left", &R::Add2Top, &R::Add2Left},
    {u"Name1Top", u"Name1Left", &R::Name1Top, &R::Name1Left},
    {u"Name2Top", u"Name2Left", &R::Name2Top, &R::Name2Left},
    {u"CustCodeTop", u"CustCodeLeft", &R::CustCodeTop, &R::CustCodeLeft},
    {u"PostBarCodeTop", u"PostBarCodeLeft", &R::PostBarCodeTop, &R::PostBarCodeLeft},
};

// Used to write date-times as text and tried first when reading them back, so a written value with
// milliseconds parses again unchanged.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// Values of a row by lower-cased column name, so "envelopename" finds EnvelopeName.
class RowValues
{
public:
    // If two keys differ only in case, the one later in the map's key order replaces the earlier.
    explicit RowValues(const QVariantMap &row)
    {
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            m_values.insert(it.key().toLower(), it.value());
    }
    // Returns null only for a missing column, so callers can tell an absent column (keep the
    // default) from a present NULL value. The pointer is valid only while this RowValues lives.
    const QVariant *find(const QString &column) const
    {
        const auto it = m_values.constFind(column.toLower());
        return it == m_values.cend() ? nullptr : &it.value();
    }

private:
    QHash<QString, QVariant> m_values;
};

// Copies each field under its own name; if field names repeat, the last one wins.
QVariantMap mapOf(const QSqlRecord &row)
{
    QVariantMap map;
    for (int i = 0; i < row.count(); ++i)
        map.insert(row.fieldName(i), row.value(i));
    return map;
}

// Each field takes the value of the first map key equal to its name ignoring case. A field with no
// matching key keeps its value, and keys with no field are dropped.
void writeTo(QSqlRecord &row, const QVariantMap &values)
{
    for (int i = 0; i < row.count(); ++i) {
        const QString name = row.fieldName(i);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                row.setValue(i, it.value());
                break;
            }
        }
    }
}

// A null QVariant that still carries the QString type, so a NULL text column gets a typed null
// rather than an invalid QVariant.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant textValue(const QString &text)
{
    // Only a null QString becomes NULL; an empty but non-null string is written as empty text.
    return text.isNull() ? nullText() : QVariant(text);
}

QString readText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Tries in turn a native QDateTime, text with milliseconds, text without them, then ISO with
// milliseconds. If nothing parses, the result is an invalid QDateTime, and NULL gives one too.
QDateTime readDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    for (const QString &format : {DateTimeFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QVariant dateTimeValue(const QDateTime &value)
{
    // An invalid date-time, including one read from NULL, is written back as a NULL text.
    return value.isValid() ? QVariant(value.toString(DateTimeFormat)) : QVariant(QMetaType::fromType<QString>());
}

// A stored ID of 0 or less names no row.
QVariant idValue(qint32 id)
{
    return id > 0 ? QVariant(id) : QVariant(QMetaType::fromType<int>());
}

} // namespace

QString ItemTopColumn(StyleItem item)
{
    // Not bounds-checked: item must be one of the seven StyleItem values.
    return QString::fromUtf16(ItemPositionColumns[size_t(item)].top);
}

QString ItemLeftColumn(StyleItem item)
{
    return QString::fromUtf16(ItemPositionColumns[size_t(item)].left);
}

QString FontItemPrefix(FontItem item)
{
    // Indexed by FontItem value, so the order must follow that enum. "Custcode" keeps the
    // lower-case c of the EnvFont column names.
    static const char16_t *const prefixes[] = {u"PostCode", u"Add1", u"Add2", u"Name1", u"Name2", u"Custcode"};
    return QString::fromUtf16(prefixes[size_t(item)]);
}

// Starts from a default record, so a column the map lacks keeps its default (ColCount 1,
// PostBarCodeSize 10). A column present as NULL becomes 0, false or a null text, so a NULL
// PostBarCodeSize reads as 0.
EnvelopeStyleRecord EnvelopeStyleRecord::FromMap(const QVariantMap &row)
{
    const RowValues values(row);
    EnvelopeStyleRecord record;
    for (const Column &column : StyleColumns) {
        const QVariant *value = values.find(QString::fromUtf16(column.name));
        if (!value)
            continue;
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<T, QString>)
                    record.*member = readText(*value);
                else if constexpr (std::is_same_v<T, QDateTime>)
                    record.*member = readDateTime(*value);
                else if constexpr (std::is_same_v<T, bool>)
                    record.*member = !value->isNull() && value->toBool();
                else if constexpr (std::is_same_v<T, float>)
                    record.*member = value->isNull() ? 0.0f : float(value->toDouble());
                else if constexpr (std::is_same_v<T, double>)
                    record.*member = value->isNull() ? 0.0 : value->toDouble();
                else
                    record.*member = value->isNull() ? 0 : value->toInt();
            },
            column.member);
    }
    return record;
}

EnvelopeStyleRecord EnvelopeStyleRecord::FromSqlRecord(const QSqlRecord &row)
{
    return FromMap(mapOf(row));
}

// Every table column is written. Texts and date-times go through the null-aware helpers, and
// floats are widened to double.
QVariantMap EnvelopeStyleRecord::ToMap() const
{
    QVariantMap map;
    for (const Column &column : StyleColumns) {
        const QString name = QString::fromUtf16(column.name);
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<T, QString>)
                    map.insert(name, textValue(this->*member));
                else if constexpr (std::is_same_v<T, QDateTime>)
                    map.insert(name, dateTimeValue(this->*member));
                else if constexpr (std::is_same_v<T, float>)
                    map.insert(name, double(this->*member));
                else
                    map.insert(name, this->*member);
            },
            column.member);
    }
    // Replaces the ID the loop inserted, so a record with ID 0 (or less) goes out as a typed NULL
    // int.
    map.insert(QStringLiteral("ID"), idValue(ID));
    return map;
}

void EnvelopeStyleRecord::WriteTo(QSqlRecord &row) const
{
    // Calculated or other fields of row that ToMap does not name keep their values.
    writeTo(row, ToMap());
}

QStringList EnvelopeStyleRecord::ColumnNames()
{
    QStringList names;
    for (const Column &column : StyleColumns)
        names.append(QString::fromUtf16(column.name));
    return names;
}

double EnvelopeStyleRecord::top(StyleItem item) const
{
    return this->*ItemPositionColumns[size_t(item)].topMember;
}

double EnvelopeStyleRecord::left(StyleItem item) const
{
    return this->*ItemPositionColumns[size_t(item)].leftMember;
}

void EnvelopeStyleRecord::setTop(StyleItem item, double mm)
{
    this->*ItemPositionColumns[size_t(item)].topMember = mm;
}

void EnvelopeStyleRecord::setLeft(StyleItem item, double mm)
{
    this->*ItemPositionColumns[size_t(item)].leftMember = mm;
}

// Example with a whole-number width: EnveloWidth 210, LeftMargin 5, RightMargin 5, ColCount 2,
// ColumnSpace 4 gives (210 − 5 − 5 − 1 × 4) ÷ 2 = 98. Only 0 counts are guarded; RowCount is
// tested even though the width does not use it.
double LabelWidth(const EnvelopeStyleRecord &style)
{
    if (style.ColCount == 0 || style.RowCount == 0)
        return 0;
    const double paperWidth = double(RoundHalfEven(style.EnveloWidth));
    return (paperWidth - style.LeftMargin - style.RightMargin - (style.ColCount - 1) * style.ColumnSpace)
        / style.ColCount;
}

double LabelHeight(const EnvelopeStyleRecord &style)
{
    if (style.ColCount == 0 || style.RowCount == 0)
        return 0;
    // Example: EnveloHeight 297, TopMargin 10, BottomMargin 10, RowCount 3 gives 277 ÷ 3 ≈ 92.33.
    return (style.EnveloHeight - style.TopMargin - style.BottomMargin) / style.RowCount;
}

qint32 NumOfCut(const EnvelopeStyleRecord &style)
{
    return style.ColCount * style.RowCount;
}

// A 1 × 1 sheet is a single envelope or card, not a label sheet; counts of 0 also give false.
bool IsLabel(const EnvelopeStyleRecord &style)
{
    return style.ColCount > 1 || style.RowCount > 1;
}

// Only names are set here; every Size stays at the member default of 14.
EnvFontRecord::EnvFontRecord()
{
    for (FontItem item : AllFontItems)
        (*this)[item].Name = item == FontItem::PostCode ? QStringLiteral("Arial") : QStringLiteral("ＭＳ Ｐ明朝");
}

// Like EnvelopeStyleRecord::FromMap, a column the map lacks keeps the constructor's default, so an
// absent PostCode_Name stays "Arial".
EnvFontRecord EnvFontRecord::FromMap(const QVariantMap &row)
{
    const RowValues values(row);
    EnvFontRecord record;
    // Generic lambda so the same NULL-to-0 rule serves every integer column; it assigns only when
    // the column is present.
    auto readInt = [&](const QString &column, auto &target) {
        if (const QVariant *value = values.find(column))
            target = value->isNull() ? 0 : value->toInt();
    };
    readInt(QStringLiteral("ID"), record.ID);
    readInt(QStringLiteral("EnvID"), record.EnvID);
    for (FontItem item : AllFontItems) {
        const QString prefix = FontItemPrefix(item);
        EnvFontItemRecord &font = record[item];
        if (const QVariant *value = values.find(prefix + u"_Name"))
            font.Name = readText(*value);
        readInt(prefix + u"_Size", font.Size);
        if (const QVariant *value = values.find(prefix + u"_Style"))
            font.Style = quint8(value->toInt() & 0xFF);
        if (const QVariant *value = values.find(prefix + u"_Color"))
            font.Color = readText(*value);
        // PostCode has no Orientation column, so its Orientation keeps 0.
        if (item != FontItem::PostCode)
            readInt(prefix + u"_Orientation", font.Orientation);
    }
    return record;
}

EnvFontRecord EnvFontRecord::FromSqlRecord(const QSqlRecord &row)
{
    return FromMap(mapOf(row));
}

QVariantMap EnvFontRecord::ToMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("ID"), idValue(ID));
    // EnvID is written as is, even when it is 0, unlike ID.
    map.insert(QStringLiteral("EnvID"), EnvID);
    for (FontItem item : AllFontItems) {
        const QString prefix = FontItemPrefix(item);
        const EnvFontItemRecord &font = (*this)[item];
        map.insert(prefix + u"_Name", textValue(font.Name));
        map.insert(prefix + u"_Size", font.Size);
        map.insert(prefix + u"_Style", int(font.Style));
        map.insert(prefix + u"_Color", textValue(font.Color));
        if (item != FontItem::PostCode)
            map.insert(prefix + u"_Orientation", font.Orientation);
    }
    return map;
}

void EnvFontRecord::WriteTo(QSqlRecord &row) const
{
    writeTo(row, ToMap());
}

// Same column set as ToMap: ID and EnvID, then Name, Size, Style and Color per item, plus
// Orientation for the five non-PostCode items, 31 names in all.
QStringList EnvFontRecord::ColumnNames()
{
    QStringList names = {QStringLiteral("ID"), QStringLiteral("EnvID")};
    for (FontItem item : AllFontItems) {
        const QString prefix = FontItemPrefix(item);
        names << prefix + u"_Name" << prefix + u"_Size" << prefix + u"_Style" << prefix + u"_Color";
        if (item != FontItem::PostCode)
            names << prefix + u"_Orientation";
    }
    return names;
}
