#pragma once
// One column of a dataset or memory table: its name, type, width, default, caption, display
// format, kind (stored, calculated, internal-calculated, lookup) and range limits.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

enum class FieldType {
    Counter, // auto-increment 32-bit key assigned by the database
    Text, // Unicode text of at most size characters
    NarrowText, // text of at most size bytes in code page 932 (memory tables)
    Int32,
    Byte,
    Double,
    Single,
    Bool,
    DateTime,
    Blob,
};

enum class FieldKind {
    Data, // stored
    Calculated, // computed for display, never stored
    InternalCalc, // computed by the calculation rule when a row is written, then stored
    Lookup, // filled from another dataset, never stored
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    QVariant defaultValue; // what a new row receives
    QString label; // grid caption; the name when empty
    QString displayFormat; // "#0.0", "0.00", "yyyy/mm/dd hh:nn:ss"; "Y;N" for yes/no columns
    FieldKind kind = FieldKind::Data;
    bool readOnly = false;
    bool visible = true;
    // Range checking applies while either limit is not 0 (so 0/0 means no limit).
    double minValue = 0;
    double maxValue = 0;

    QString caption() const { return label.isEmpty() ? name : label; }
    bool isStored() const { return kind == FieldKind::Data || kind == FieldKind::InternalCalc; }
    bool isComputed() const { return kind == FieldKind::Calculated || kind == FieldKind::Lookup; }
    bool isNumeric() const;
    bool hasRange() const { return minValue != 0 || maxValue != 0; }

    // Builders for the usual column declarations.
    static FieldDef text(const QString &name, int size, const QString &label = {});
    static FieldDef narrowText(const QString &name, int size, const QString &label = {});
    static FieldDef of(const QString &name, FieldType type, const QString &label = {});
    FieldDef &withDefault(const QVariant &value)
    {
        defaultValue = value;
        return *this;
    }
    FieldDef &withKind(FieldKind k)
    {
        kind = k;
        return *this;
    }
    FieldDef &withFormat(const QString &format)
    {
        displayFormat = format;
        return *this;
    }
    FieldDef &withRange(double min, double max)
    {
        minValue = min;
        maxValue = max;
        return *this;
    }
    FieldDef &hidden()
    {
        visible = false;
        return *this;
    }
};

// The columns of a table in order, found by name (exact, as stored: a name may end in a blank).
class FieldList
{
public:
    FieldList() = default;
    FieldList(const QList<FieldDef> &defs) { set(defs); }

    void set(const QList<FieldDef> &defs);
    void append(const FieldDef &def);
    void clear();

    int size() const { return int(m_defs.size()); }
    bool isEmpty() const { return m_defs.isEmpty(); }
    const FieldDef &at(int i) const { return m_defs.at(i); }
    FieldDef &operator[](int i) { return m_defs[i]; }
    const QList<FieldDef> &defs() const { return m_defs; }
    auto begin() const { return m_defs.cbegin(); }
    auto end() const { return m_defs.cend(); }

    // Exact match first, then ignoring letter case (SQL column names are not case-sensitive).
    int indexOf(const QString &name) const;
    bool hasComputed() const { return m_hasComputed; }

private:
    QList<FieldDef> m_defs;
    QHash<QString, int> m_index;
    bool m_hasComputed = false;
};

// Names used for the column types in JSON files.
QString FieldTypeName(FieldType type);
bool FieldTypeFromName(const QString &name, FieldType *type);

// Converts a value to the column's type. Null (or an empty text for non-text columns) gives an
// invalid QVariant, the null of every table here. Returns false when the value does not fit.
bool ConvertFieldValue(const FieldDef &field, const QVariant &value, QVariant *out);

// The message for a value outside the column's range limits.
QString FieldRangeMessage(double value, const QString &fieldName, double minValue, double maxValue);
// The message for a value that cannot be converted to the column's type.
QString FieldConvertMessage(const QVariant &value, const QString &fieldName);

// The value as shown in a grid, following the column's display format.
QString FormatFieldText(const FieldDef &field, const QVariant &value);
// Delphi-style number patterns ("#0.0", "0.00", "#.#", "#"): '0' is a required digit,
// '#' an optional one. The pattern "#" shows zero as empty text, as the grids always did.
QString FormatNumberPattern(double value, const QString &pattern);
// Delphi-style date patterns ("yyyy/mm/dd hh:nn:ss") in Qt's notation.
QString DelphiToQtDateFormat(const QString &pattern);

// Orders two values of one column: null first, then numbers, date-times, yes/no, texts.
int CompareFieldValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false);
// Texts compared with every run of digits (half or full width) taken as one number: "角形2号"
// before "角形20号", "A9" before "A10". Equal numbers written differently ("02", "2") and the
// rest of the text compare as text.
int CompareNumbersAsNumbers(const QString &a, const QString &b);
