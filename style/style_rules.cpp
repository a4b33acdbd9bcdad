/*
 * Attaches field definitions, a calculated-field callback, dialogs and hooks to the data module's
 * EnvelopeStyle and EnvFont datasets, and answers questions about styles by querying the database.
 * The constructor installs everything and loads paper sizes when already connected; the destructor
 * detaches it all because every callback captures this. Hooks stamp the creator on insert and the
 * change time on post. They also refuse to edit another user's fixed style or delete another
 * user's style, and delete the matching font row with a style. Scroll and state changes are passed
 * on as signals unless m_suspended is set. The free functions hold the rules in a form that needs
 * no dataset.
 */
#include "style/style_rules.h"

#include "common/dialogs.h"
#include "common/platform.h"
#include "common/screen_scale.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

// If all 256 candidates are taken, MakeNewStyleName returns "New(256)_…" even though it exists.
constexpr int MaxNewNameNumber = 256;

// Refused values are reported to whatever dialogs the program uses at that moment.
class AppDialogsForwarder : public Dialogs
{
public:
    // Each call asks AppDialogs() at that moment, so a dialogs object replaced later is still
    // reached.
    MsgButton message(MsgKind kind, const QString &text, MsgButtons buttons, MsgButton defaultButton) override
    {
        return AppDialogs().message(kind, text, buttons, defaultButton);
    }
    int choose(MsgKind kind, const QString &text, const QStringList &buttons, int defaultButton) override
    {
        return AppDialogs().choose(kind, text, buttons, defaultButton);
    }
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override
    {
        return AppDialogs().openFileName(caption, folder, filter);
    }
    QString saveFileName(const QString &caption, const QString &path, const QString &filter) override
    {
        return AppDialogs().saveFileName(caption, path, filter);
    }
    std::optional<QFont> chooseFont(const QFont &initial, const QString &caption) override
    {
        return AppDialogs().chooseFont(initial, caption);
    }
    std::optional<QColor> chooseColor(const QColor &initial, const QString &caption) override
    {
        return AppDialogs().chooseColor(initial, caption);
    }
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &initial) override
    {
        return AppDialogs().inputText(caption, prompt, initial);
    }
    bool pickDateTime(QDateTime &value) override { return AppDialogs().pickDateTime(value); }
};

// One static instance, so the pointer handed to setDialogs stays valid for the program's whole
// run.
AppDialogsForwarder &forwarder()
{
    static AppDialogsForwarder dialogs;
    return dialogs;
}

FieldDef length(const QString &name, const QString &label = {})
{
    // A length column in millimetres, shown with one decimal.
    return FieldDef::of(name, FieldType::Double, label).withFormat(QStringLiteral("#0.0"));
}

FieldDef flag(const QString &name, bool defaultValue, const QString &label = {})
{
    return FieldDef::of(name, FieldType::Bool, label).withDefault(defaultValue);
}

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Returns an empty map when there is no set, it is closed or it has no rows; FromMap then yields a
// default record.
QVariantMap currentRowOf(const RecordSet *set)
{
    QVariantMap row;
    if (!set || !set->isActive() || set->isEmpty())
        return row;
    for (int f = 0; f < set->fields().size(); ++f)
        row.insert(set->fields().at(f).name, set->value(f));
    return row;
}

} // namespace

QList<FieldDef> EnvelopeStyleFieldDefs()
{
    QList<FieldDef> defs = {
        FieldDef::of(QStringLiteral("ID"), FieldType::Counter),
        FieldDef::text(QStringLiteral("EnvelopeName"), 30, QStringLiteral("書式名")),
        length(QStringLiteral("EnveloHeight"), QStringLiteral("縦")),
        length(QStringLiteral("EnveloWidth"), QStringLiteral("横")),
        FieldDef::of(QStringLiteral("HoriVerti"), FieldType::Int32, QStringLiteral("縦書")).withDefault(0),
    };
    // Each item contributes its Top column, then its Left column.
    for (StyleItem item : AllStyleItems)
        defs << length(ItemTopColumn(item)) << length(ItemLeftColumn(item));
    defs << flag(QStringLiteral("PrintCustCode"), true)
         << flag(QStringLiteral("Hagaki"), false, QStringLiteral("〒枠内")) << flag(QStringLiteral("AddLine1"), false)
         << flag(QStringLiteral("NameLine1"), false)
         << FieldDef::of(QStringLiteral("PostFrameTop"), FieldType::Double).withFormat(QStringLiteral("0.00"));
    // Single-precision columns, matching the float members of EnvelopeStyleRecord.
    for (const QString &name : {QStringLiteral("PostFrameLeft"), QStringLiteral("PostFrameWidthA"),
             QStringLiteral("PostFrameWidthB"), QStringLiteral("PostFrameWidthC")})
        defs << FieldDef::of(name, FieldType::Single).withFormat(QStringLiteral("0.00"));
    for (const QString &name : {QStringLiteral("BottomMargin"), QStringLiteral("LeftMargin"),
             QStringLiteral("RightMargin"), QStringLiteral("ColumnSpace"), QStringLiteral("TopMargin")})
        defs << length(name);
    // A sheet has 1 to 100 labels across and down; anything else cannot be printed.
    defs << FieldDef::of(QStringLiteral("ColCount"), FieldType::Int32, QStringLiteral("列"))
                .withDefault(1)
                .withFormat(QStringLiteral("#"))
                .withRange(MinLabelCount, MaxLabelCount)
         << FieldDef::of(QStringLiteral("RowCount"), FieldType::Int32, QStringLiteral("行"))
                .withDefault(1)
                .withFormat(QStringLiteral("#"))
                .withRange(MinLabelCount, MaxLabelCount)
         << flag(QStringLiteral("Fixed"), false)
         << FieldDef::text(QStringLiteral("UserName"), 50, QStringLiteral("作成者"))
         << FieldDef::text(QStringLiteral("LastUserName"), 50, QStringLiteral("最終利用者"))
         << FieldDef::of(QStringLiteral("LastUseDateTime"), FieldType::DateTime, QStringLiteral("印刷日時"))
         << FieldDef::of(QStringLiteral("RegisteredDate"), FieldType::DateTime, QStringLiteral("登録変更日時"))
         << flag(QStringLiteral("Private"), false);
    // Computed for every row, never stored.
    defs << FieldDef::of(QStringLiteral("LabelWidth"), FieldType::Double, QStringLiteral("ラベル幅"))
                .withKind(FieldKind::Calculated)
                .withFormat(QStringLiteral("0.00"))
         << FieldDef::of(QStringLiteral("LabelHeight"), FieldType::Double, QStringLiteral("ラベル高"))
                .withKind(FieldKind::Calculated)
                .withFormat(QStringLiteral("0.00"))
         << FieldDef::of(QStringLiteral("NumOfCut"), FieldType::Int32).withKind(FieldKind::Calculated)
         << FieldDef::of(QStringLiteral("IsLabel"), FieldType::Bool).withKind(FieldKind::Calculated)
         << FieldDef::narrowText(QStringLiteral("PaperName"), 50).withKind(FieldKind::Lookup);
    return defs;
}

// Defaults come from a fresh EnvFontRecord, so the font defaults live in its constructor only.
// Style and Color have none.
QList<FieldDef> EnvFontFieldDefs()
{
    QList<FieldDef> defs = {FieldDef::of(QStringLiteral("ID"), FieldType::Counter),
        FieldDef::of(QStringLiteral("EnvID"), FieldType::Int32)};
    const EnvFontRecord fresh;
    for (FontItem item : AllFontItems) {
        const QString prefix = FontItemPrefix(item);
        defs << FieldDef::text(prefix + u"_Name", 255).withDefault(fresh[item].Name)
             << FieldDef::of(prefix + u"_Size", FieldType::Int32).withDefault(fresh[item].Size)
             << FieldDef::of(prefix + u"_Style", FieldType::Byte) << FieldDef::text(prefix + u"_Color", 20);
        if (item != FontItem::PostCode)
            defs << FieldDef::of(prefix + u"_Orientation", FieldType::Int32).withDefault(0);
    }
    return defs;
}

bool IsForeignStyle(const QString &userName, const QString &loginName)
{
    // An empty creator belongs to nobody and is never foreign; the comparison is case-sensitive.
    // Example: creator "abc" with login "abd" is foreign.
    return !userName.isEmpty() && userName != loginName;
}

bool CreatorFlagsEditable(const QString &userName, const QString &loginName)
{
    // Unlike IsForeignStyle, an empty creator allows editing only when the login name is empty
    // too.
    return userName == loginName;
}

bool IsForeignRow(const RecordSet &rows)
{
    return IsForeignStyle(textOf(rows.value(QStringLiteral("UserName"))), GetLoginUserName());
}

bool IsForeignFixedRow(const RecordSet &rows)
{
    // A NULL Fixed reads as false, so such a row is never refused as fixed.
    return IsForeignRow(rows) && rows.value(QStringLiteral("Fixed")).toBool();
}

// Compares for exact equality, and the first match wins. Sizes from ReloadPaperSizes are whole
// numbers, so a height such as 148.5 finds no paper.
QString PaperNameFor(const QList<PaperSize> &papers, double height, double width)
{
    for (const PaperSize &paper : papers) {
        if (paper.Tate == height && paper.Yoko == width)
            return paper.EnveShu;
    }
    return {};
}

// Drops everything up to and including the first underscore, so copying a copy does not stack
// prefixes. Example: "New(1)_Label" gives base "Label"; if "New(1)_Label" exists, the loop returns
// "New(2)_Label". Without a callback the first candidate is used.
QString MakeNewStyleName(const QString &baseName, const StyleNameExists &nameExists)
{
    const qsizetype underscore = baseName.indexOf(u'_');
    const QString base = underscore < 0 ? baseName : baseName.mid(underscore + 1);
    QString name;
    for (int n = 1; n <= MaxNewNameNumber; ++n) {
        name = QStringLiteral("New(") + QString::number(n) + QStringLiteral(")_") + base;
        if (!nameExists || !nameExists(name))
            break;
    }
    return name;
}

StyleListQueryParts AnalyseStyleListQuery(const QString &sql)
{
    // Lower-case the query outside its quoted texts; SQL names do not care, a login name
    // compared in the selection does.
    const QLocale locale = QLocale::system();
    QString lowered;
    // Position of the first "order" found outside quotes, measured in lowered, so lower-casing
    // that changes a length cannot shift it.
    qsizetype orderAt = -1;
    qsizetype i = 0;
    while (i < sql.size()) {
        qsizetype j = i;
        while (j < sql.size() && sql.at(j) != u'\'' && sql.at(j) != u'"')
            ++j;
        const QString plain = locale.toLower(sql.mid(i, j - i));
        if (orderAt < 0) {
            const qsizetype at = plain.indexOf(QStringLiteral("order"));
            if (at >= 0)
                orderAt = lowered.size() + at;
        }
        lowered += plain;
        // An unterminated quote runs to the end of the query, and the loop ends there.
        if (j >= sql.size())
            break;
        // A quoted text runs to its closing quote; a doubled quote stands for itself.
        const QChar quote = sql.at(j);
        qsizetype k = j + 1;
        while (k < sql.size()) {
            if (sql.at(k) == quote) {
                if (k + 1 < sql.size() && sql.at(k + 1) == quote) {
                    k += 2;
                    continue;
                }
                ++k;
                break;
            }
            ++k;
        }
        lowered += sql.mid(j, k - j);
        i = k;
    }

    // Example: "SELECT * FROM EnvelopeStyle WHERE UserName = 'Abc' ORDER BY ID" gives EnvSQL1
    // "select * from envelopestyle where username = 'Abc'" and EnvSort0 "order by id". Without
    // "order", EnvSort0 stays as the struct default.
    StyleListQueryParts parts;
    parts.EnvSQL0 = lowered;
    if (orderAt < 0) {
        parts.EnvSQL1 = lowered.trimmed();
    } else {
        parts.EnvSQL1 = lowered.left(orderAt).trimmed();
        parts.EnvSort0 = lowered.mid(orderAt).trimmed();
    }
    return parts;
}

StyleStateDisplay StyleStateDisplayFor(bool changing, bool fixed)
{
    using C = StyleStateDisplay::Colour;
    StyleStateDisplay display;
    // While a change is pending the fixed flag is ignored and the style and list commands are
    // disabled until post or cancel.
    if (changing) {
        display.styleBasePanel = C::Editing;
        display.envPanel = C::Window;
        display.styleCommandsEnabled = false;
        display.postCancelEnabled = true;
        display.listCommandsEnabled = false;
        display.gridHelpKeyword = QStringLiteral("書式の変更を確定してください。");
    } else {
        // Without a change, only the two panel colours are set; the other fields keep the struct's
        // defaults.
        display.styleBasePanel = fixed ? C::Fixed : C::ButtonFace;
        display.envPanel = fixed ? C::Fixed : C::Window;
    }
    return display;
}

StyleRules::StyleRules(TAtenaDB &atena, QObject *parent)
    : QObject(parent)
    , m_atena(atena)
    , m_styles(atena.EnvelopeStyleQ)
    , m_fonts(atena.EnvFontQ)
{
    // Field definitions and hooks must be in place before the datasets open. Without a connection,
    // the afterOpen hook loads the paper sizes later.
    install();
    if (m_atena.IsConnected())
        ReloadPaperSizes();
}

StyleRules::~StyleRules()
{
    // The datasets may already be gone when the data module ends first.
    for (Dataset *set : {m_styles.data(), m_fonts.data()}) {
        if (!set)
            continue;
        // Every installed callback captures this, so all are removed before this object goes.
        set->hooks = DatasetHooks();
        set->setCalcFields(nullptr);
        set->setDialogs(nullptr);
    }
}

void StyleRules::install()
{
    Dataset *styles = m_styles;
    Dataset *fonts = m_fonts;
    styles->setFieldDefs(EnvelopeStyleFieldDefs());
    fonts->setFieldDefs(EnvFontFieldDefs());
    styles->setDialogs(&forwarder());
    fonts->setDialogs(&forwarder());

    styles->setCalcFields([this](RecordRef &row) {
        auto number = [&row](const QString &name) { return row.value(name).toDouble(); };
        EnvelopeStyleRecord style;
        style.EnveloHeight = number(QStringLiteral("EnveloHeight"));
        style.EnveloWidth = number(QStringLiteral("EnveloWidth"));
        style.TopMargin = number(QStringLiteral("TopMargin"));
        style.BottomMargin = number(QStringLiteral("BottomMargin"));
        style.LeftMargin = number(QStringLiteral("LeftMargin"));
        style.RightMargin = number(QStringLiteral("RightMargin"));
        style.ColumnSpace = number(QStringLiteral("ColumnSpace"));
        // An empty count is 0, which makes the label size 0 as well.
        style.ColCount = row.value(QStringLiteral("ColCount")).toInt();
        style.RowCount = row.value(QStringLiteral("RowCount")).toInt();
        row.setValue(QStringLiteral("LabelWidth"), LabelWidth(style));
        row.setValue(QStringLiteral("LabelHeight"), LabelHeight(style));
        row.setValue(QStringLiteral("NumOfCut"), NumOfCut(style));
        row.setValue(QStringLiteral("IsLabel"), IsLabel(style));
        const QString paper = PaperNameFor(m_papers, style.EnveloHeight, style.EnveloWidth);
        // No matching paper gives a NULL PaperName rather than empty text.
        row.setValue(QStringLiteral("PaperName"), paper.isEmpty() ? QVariant() : QVariant(paper));
    });

    // Two designers may edit the same style: a post over another's change is refused.
    styles->setVersionField(QStringLiteral("RegisteredDate"));
    DatasetHooks &hooks = styles->hooks;
    // Refreshes the position limits, then makes the login user the creator, so a new row is never
    // foreign to whoever made it.
    hooks.afterInsert = [this](RecordSet &set) {
        ActionEnvelopeMaxPosSet();
        set.setValue(QStringLiteral("UserName"), GetLoginUserName());
    };
    hooks.beforeEdit = [this](RecordSet &set) { return beforeEdit(set); };
    // After an edit starts, the position limits follow the current label size.
    hooks.afterEdit = [this](RecordSet &) { ActionEnvelopeMaxPosSet(); };
    // Each post stamps the current time into RegisteredDate, which is also the version field set
    // above.
    hooks.beforePost = [](RecordSet &set) {
        set.setValue(QStringLiteral("RegisteredDate"), QDateTime::currentDateTime());
        return true;
    };
    hooks.beforeDelete = [this](RecordSet &set) { return beforeDelete(set); };
    // While m_suspended is set, moving between rows emits nothing.
    hooks.afterScroll = [this](RecordSet &) {
        if (!m_suspended)
            emit currentStyleChanged();
    };
    hooks.afterOpen = [this](RecordSet &set) {
        // Paper sizes are loaded before the refresh because the calculated PaperName reads
        // m_papers.
        ReloadPaperSizes();
        set.refreshCalculated();
    };
    // Remembers the current style so AfterOpenAnalysis can return to it after the set is reopened.
    hooks.beforeClose = [this](RecordSet &set) { m_atena.SaveEnvRecID = set.value(QStringLiteral("ID")).toInt(); };

    auto stateChanged = [this] {
        if (!m_suspended)
            emit stateDisplayChanged();
    };
    // Both datasets share one handler, so a state change in either asks for a new state display.
    connect(styles, &RecordSet::stateChanged, this, stateChanged);
    connect(fonts, &RecordSet::stateChanged, this, stateChanged);
}

bool StyleRules::beforeEdit(RecordSet &styles)
{
    // Returning false refuses the edit; the user's own fixed styles and styles with no creator
    // remain editable.
    if (IsForeignFixedRow(styles)) {
        AppDialogs().message(MsgKind::Warning, FixedStyleEditMessage, MsgButton::Abort);
        return false;
    }
    return true;
}

bool StyleRules::beforeDelete(RecordSet &styles)
{
    // Only another user's style is refused, whether fixed or not; a style with no creator can be
    // deleted by anyone.
    if (IsForeignRow(styles)) {
        AppDialogs().message(MsgKind::Warning, ForeignStyleDeleteMessage, MsgButton::Abort);
        return false;
    }
    // The font row goes first; a style without one is deleted all the same.
    const QVariant id = styles.value(QStringLiteral("ID"));
    Dataset *fonts = m_fonts;
    if (fonts && fonts->isActive()) {
        // When the font set is open, only its current row is deleted, and only when its EnvID
        // equals this style's ID.
        if (!fonts->isEmpty() && fonts->value(QStringLiteral("EnvID")).toInt() == id.toInt())
            fonts->deleteRow();
    } else if (id.isValid() && !id.isNull()) {
        // Nobody shows the font row: delete it by the style's ID so that it is not left behind.
        m_atena.db().exec(QStringLiteral("Delete * From EnvFont Where EnvID = :ID"), {{QStringLiteral("ID"), id}});
    }
    return true;
}

// Returns empty text when idText is not a whole number or no style has that ID.
QString StyleRules::OrgEnvelopeName(const QString &idText) const
{
    bool ok = false;
    const qint64 id = idText.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    QSqlQuery query = m_atena.db().select(
        QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle\r\nwhere ID = :ID"), {{QStringLiteral("ID"), id}});
    return query.next() ? textOf(query.value(0)) : QString();
}

// Example: a LabelHeight of 92.5 rounds half to even to 92, so every Top is limited to 0…92, while
// a negative size is clamped to 0.
void StyleRules::ActionEnvelopeMaxPosSet()
{
    Dataset *styles = m_styles;
    // A size that cannot be computed (0) sets no limit; nor does one made negative by margins.
    const double h
        = double(std::max<qint64>(0, RoundHalfEven(styles->value(QStringLiteral("LabelHeight")).toDouble())));
    const double w = double(std::max<qint64>(0, RoundHalfEven(styles->value(QStringLiteral("LabelWidth")).toDouble())));
    for (StyleItem item : AllStyleItems) {
        styles->setFieldRange(ItemTopColumn(item), 0, h);
        styles->setFieldRange(ItemLeftColumn(item), 0, w);
    }
}

// When an edit is already open it is reused, so several actions can join one pending change.
// Otherwise the result of edit() is returned.
DataResult StyleRules::beginChange()
{
    Dataset *styles = m_styles;
    if (!styles->isActive())
        return DataResult::failure(QStringLiteral("書式が開いていません"));
    return styles->isEditing() ? DataResult::success() : styles->edit();
}

// Stops at the first refused value; the values assigned before it stay in the open edit.
DataResult StyleRules::assignAll(const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values) {
        const DataResult assigned = m_styles->setValue(name, value);
        if (!assigned)
            return assigned;
    }
    return DataResult::success();
}

// Sets postcard size 148 × 100 and the item positions, then the post-frame values too when the
// current row has Hagaki set. That second beginChange succeeds because the edit is already open.
DataResult StyleRules::ActionHagakiStandard()
{
    const DataResult begun = beginChange();
    if (!begun)
        return begun;
    const DataResult assigned = assignAll({
        {QStringLiteral("EnveloHeight"), 148},
        {QStringLiteral("EnveloWidth"), 100},
        {QStringLiteral("PostTop"), 14},
        {QStringLiteral("PostLeft"), 45},
        {QStringLiteral("Add1Top"), 45},
        {QStringLiteral("Add1Left"), 20},
        {QStringLiteral("Add2Top"), 55},
        {QStringLiteral("Add2Left"), 20},
        {QStringLiteral("Name1Top"), 65},
        {QStringLiteral("Name1Left"), 20},
        {QStringLiteral("Name2Top"), 75},
        {QStringLiteral("Name2Left"), 20},
        {QStringLiteral("PostBarCodeTop"), 100},
        {QStringLiteral("PostBarCodeLeft"), 20},
        {QStringLiteral("CustCodeTop"), 85},
        {QStringLiteral("CustCodeLeft"), 30},
    });
    if (!assigned)
        return assigned;
    if (m_styles->value(QStringLiteral("Hagaki")).toBool())
        return ActionHagakiPostFrameStandard();
    return DataResult::success();
}

DataResult StyleRules::ActionHagakiPostFrameStandard()
{
    const DataResult begun = beginChange();
    if (!begun)
        return begun;
    return assignAll({
        {QStringLiteral("PostFrameTop"), 12.0},
        {QStringLiteral("PostFrameLeft"), 44.3},
        {QStringLiteral("PostFrameWidthA"), 19.7},
        {QStringLiteral("PostFrameWidthB"), 21.6},
        {QStringLiteral("PostFrameWidthC"), 47.7},
    });
}

// Returns to the row saved by the beforeClose hook, then stores the split query in the data
// module.
void StyleRules::AfterOpenAnalysis()
{
    Dataset *styles = m_styles;
    if (styles->isActive())
        styles->locate(QStringLiteral("ID"), m_atena.SaveEnvRecID);
    const StyleListQueryParts parts = AnalyseStyleListQuery(styles->sql());
    m_atena.EnvSQL0 = parts.EnvSQL0;
    m_atena.EnvSQL1 = parts.EnvSQL1;
    m_atena.EnvSort0 = parts.EnvSort0;
}

// True when any row has exactly this name, as the database compares it.
bool StyleRules::StyleNameTaken(const QString &name) const
{
    QSqlQuery query = m_atena.db().select(
        QStringLiteral("Select ID from EnvelopeStyle where EnvelopeName = :Name"), {{QStringLiteral("Name"), name}});
    return query.next();
}

// One query fills a set that the returned callback copies, so later checks do not touch the
// database but do not see names added afterwards. A NULL name enters the set as empty text.
StyleNameExists StyleRules::TakenStyleNames() const
{
    QSet<QString> names;
    QSqlQuery query = m_atena.db().select(QStringLiteral("Select EnvelopeName from EnvelopeStyle"));
    while (query.next())
        names.insert(query.value(0).toString());
    return [names](const QString &name) { return names.contains(name); };
}

QString StyleRules::MakeNewStyleName(const QString &baseName) const
{
    return ::MakeNewStyleName(baseName, TakenStyleNames());
}

bool StyleRules::HasAnyStyle() const
{
    // The first row is enough; no count is taken.
    QSqlQuery query = m_atena.db().select(QStringLiteral("Select ID From EnvelopeStyle"));
    return query.next();
}

EnvelopeStyleRecord StyleRules::CurrentStyle() const
{
    // A closed or empty style set yields a default record.
    return EnvelopeStyleRecord::FromMap(currentRowOf(m_styles));
}

EnvFontRecord StyleRules::CurrentFont() const
{
    return EnvFontRecord::FromMap(currentRowOf(m_fonts));
}

bool StyleRules::CurrentStyleIsForeign() const
{
    return IsForeignStyle(textOf(m_styles->value(QStringLiteral("UserName"))), GetLoginUserName());
}

StyleStateDisplay StyleRules::CurrentStateDisplay() const
{
    // A pending change in either dataset counts as changing.
    const bool changing = m_styles->isEditing() || m_fonts->isEditing();
    return StyleStateDisplayFor(changing, m_styles->value(QStringLiteral("Fixed")).toBool());
}

void StyleRules::ReloadPaperSizes()
{
    // Clears first, so a query that returns nothing leaves no paper to match.
    m_papers.clear();
    QSqlQuery query = m_atena.db().select(EnvelopeSizeQSql);
    while (query.next()) {
        m_papers.append({textOf(query.value(QStringLiteral("EnveShu"))), query.value(QStringLiteral("Tate")).toInt(),
            query.value(QStringLiteral("Yoko")).toInt()});
    }
}
