/*
 * Defines the Signature table's columns and attaches the record rules to the shared SignatureQ
 * dataset. install sets the field definitions, a calculated pen-style name, RegisteredDate as the
 * version field, and hooks for edit, delete, post, scroll and open. The destructor removes the
 * hooks and the calculation again if the dataset still exists. Free functions compute a new
 * block's geometry, centring, locking and state display, and pick the new-block template. The
 * change signals stay silent while reactions are suspended.
 */
#include "signature/signature_rules.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "common/shell.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/style_geometry.h"
#include "style/style_rules.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

// A new block stands this far above the paper's bottom edge, and keeps this much of the
// paper's width free.
constexpr double NewBlockAboveBottomMm = 100;
constexpr double NewBlockLeftMm = 20;
constexpr double NewBlockWidthMm = 80;
constexpr double NewBlockWidthMarginMm = 30;
constexpr double NewBlockHeightMm = 40;
constexpr double NewBlockTextTopMm = 3;
constexpr double NewBlockTextLeftMm = 5;

// Length columns are doubles displayed with at least one integer digit and one decimal.
FieldDef length(const QString &name, const QString &label = {})
{
    return FieldDef::of(name, FieldType::Double, label).withFormat(QStringLiteral("#0.0"));
}

QByteArray readFile(const QString &path)
{
    // An empty path gives an empty array without opening anything, and a file that cannot be
    // opened gives an empty array too.
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString SignatureSaveQuestion(const QString &title)
{
    return QStringLiteral("署名 ") + title + QStringLiteral(" を保存します");
}

QString SignatureDeleteQuestion(const QString &title)
{
    return title + QStringLiteral(" を削除してよろしいですか？");
}

QList<FieldDef> SignatureFieldDefs()
{
    return {
        FieldDef::of(QStringLiteral("ID"), FieldType::Counter),
        FieldDef::text(QStringLiteral("Title"), 100, QStringLiteral("署名ﾀｲﾄﾙ")),
        FieldDef::of(QStringLiteral("SignatureImage"), FieldType::Blob).hidden(),
        length(QStringLiteral("FTop"), QStringLiteral("Top")),
        length(QStringLiteral("FWidth"), QStringLiteral("幅")),
        length(QStringLiteral("FHeight"), QStringLiteral("高さ")),
        length(QStringLiteral("FLeft"), QStringLiteral("Left")),
        FieldDef::of(QStringLiteral("FPrint"), FieldType::Bool, QStringLiteral("枠線印刷")).withDefault(true),
        FieldDef::of(QStringLiteral("FPenStyle"), FieldType::Int32, QStringLiteral("線種")).withDefault(0),
        // The frame's line is 1 to 5 report pixels wide.
        FieldDef::of(QStringLiteral("FPenWidth"), FieldType::Int32, QStringLiteral("線幅"))
            .withDefault(1)
            .withRange(1, 5),
        FieldDef::of(QStringLiteral("FRoundRect"), FieldType::Bool, QStringLiteral("丸角")).withDefault(false),
        length(QStringLiteral("TTop"), QStringLiteral("上下余白")),
        length(QStringLiteral("TLeft"), QStringLiteral("左右余白")),
        FieldDef::of(QStringLiteral("Fixed"), FieldType::Bool).withDefault(false),
        FieldDef::text(QStringLiteral("UserName"), 255, QStringLiteral("作成者")),
        FieldDef::of(QStringLiteral("Private"), FieldType::Bool, QStringLiteral("非公開")).withDefault(false),
        FieldDef::of(QStringLiteral("RegisteredDate"), FieldType::DateTime, QStringLiteral("登録変更日時")),
        FieldDef::of(QStringLiteral("LastUseDateTime"), FieldType::DateTime, QStringLiteral("印刷日時")),
        FieldDef::text(QStringLiteral("線種名"), 255).withKind(FieldKind::Lookup),
    };
}

SignatureGeometry NewSignatureGeometry(const EnvelopeStyleRecord &style)
{
    SignatureGeometry g;
    // For example, a style 235 mm tall and 100 mm wide gives an FTop of 135 and an FWidth of
    // min(70, 80) = 70. A 120 mm wide style gives an FWidth of 80.
    g.FTop = style.EnveloHeight - NewBlockAboveBottomMm;
    g.FLeft = NewBlockLeftMm;
    g.FWidth = std::min(style.EnveloWidth - NewBlockWidthMarginMm, NewBlockWidthMm);
    g.FHeight = NewBlockHeightMm;
    g.TTop = NewBlockTextTopMm;
    g.TLeft = NewBlockTextLeftMm;
    return g;
}

double CentredLeftKeepingWidth(double labelWidth, double frameWidth)
{
    // A frame wider than the label gives a negative left.
    return (labelWidth - frameWidth) / 2;
}

double CentredWidthKeepingLeft(double labelWidth, double frameLeft)
{
    // A left of half the label or more gives a zero or negative width.
    return labelWidth - 2 * frameLeft;
}

SignatureLock SignatureLockFor(bool fixed)
{
    SignatureLock lock;
    lock.locked = fixed;
    lock.titleReadOnly = fixed;
    lock.textReadOnly = fixed;
    lock.framePanelEnabled = !fixed;
    lock.deleteEnabled = !fixed;
    return lock;
}

SignatureStateDisplay SignatureStateDisplayFor(bool changing, bool fixed)
{
    using C = SignatureStateDisplay::Colour;
    SignatureStateDisplay display;
    // While the row is changing, only register and cancel are on, whatever the Fixed flag. Members
    // not set here keep their SignatureStateDisplay defaults.
    if (changing) {
        display.signBasePanel = C::Editing;
        display.postCancelEnabled = true;
        display.deleteEnabled = false;
        display.blockCommandsEnabled = false;
        display.gridEnabled = false;
    } else {
        display.signBasePanel = fixed ? C::Fixed : C::ButtonFace;
        display.deleteEnabled = !fixed;
    }
    return display;
}

QByteArray NewSignatureTemplate()
{
    // An RTF template is an older installation's own (the program ships HTML), kept in use.
    for (const QString &name : {NewSignatureRtfFileName, NewSignatureTemplateFileName}) {
        const QByteArray content = readFile(FindFileNoCase(SqlDir, name));
        if (!content.trimmed().isEmpty())
            return content;
    }
    return ShippedFileContent(NewSignatureTemplateFileName);
}

SignatureRules::SignatureRules(TAtenaDB &atena, QObject *parent)
    : QObject(parent)
    , m_atena(atena)
    , m_signatures(atena.SignatureQ)
{
    // Installing in the constructor replaces the dataset's field definitions and hooks as soon as
    // the rules exist.
    install();
}

SignatureRules::~SignatureRules()
{
    // The dataset is reset only if it still exists, so it no longer calls into this object once it
    // is gone.
    if (Dataset *set = m_signatures.data()) {
        set->hooks = DatasetHooks();
        set->setCalcFields(nullptr);
    }
}

void SignatureRules::reloadPenStyles()
{
    m_penStyles.clear();
    if (!m_atena.IsConnected())
        return;
    QSqlQuery query = m_atena.db().select(SignPenStyleQSql);
    // Column 1 holds the style number and column 0 its name.
    while (query.next())
        m_penStyles.append({query.value(1).toInt(), query.value(0).toString()});
}

void SignatureRules::install()
{
    Dataset *signatures = m_signatures;
    signatures->setFieldDefs(SignatureFieldDefs());
    signatures->setCalcFields([this](RecordRef &row) {
        const int style = row.value(QStringLiteral("FPenStyle")).toInt();
        QVariant name;
        // The loop has no break, so with duplicate numbers the last name listed wins. A number
        // with no entry gives a null name.
        for (const auto &[number, text] : m_penStyles) {
            if (number == style)
                name = text;
        }
        row.setValue(QStringLiteral("線種名"), name);
    });

    // Two clients may edit the same sender block: a post over another's change is refused.
    signatures->setVersionField(QStringLiteral("RegisteredDate"));
    DatasetHooks &hooks = signatures->hooks;
    hooks.beforeEdit = [](RecordSet &set) {
        if (IsForeignFixedRow(set)) {
            // A row that another user has Fixed shows the warning and refuses edit, so no change
            // can start on it.
            AppDialogs().message(MsgKind::Warning, FixedSignatureEditMessage, MsgButton::Abort);
            return false;
        }
        return true;
    };
    hooks.beforeDelete = [](RecordSet &set) {
        if (IsForeignRow(set)) {
            AppDialogs().message(MsgKind::Warning, ForeignSignatureDeleteMessage, MsgButton::Abort);
            return false;
        }
        return true;
    };
    hooks.beforePost = [](RecordSet &set) {
        // The timestamp set before each post is also the version field, so each successful post
        // gives the row a new version.
        set.setValue(QStringLiteral("RegisteredDate"), QDateTime::currentDateTime());
        return true;
    };
    hooks.afterScroll = [this](RecordSet &) {
        if (!m_suspended)
            emit currentSignatureChanged();
    };
    hooks.afterOpen = [this](RecordSet &set) {
        // Pen styles are reloaded before the calculated fields are refreshed, so the names come
        // from the lookup just read.
        reloadPenStyles();
        set.refreshCalculated();
        if (!m_suspended)
            emit currentSignatureChanged();
    };
    connect(signatures, &RecordSet::stateChanged, this, [this] {
        if (!m_suspended)
            emit stateDisplayChanged();
    });
}

bool SignatureRules::TitleTaken(const QString &title) const
{
    QSqlQuery query = m_atena.db().select(
        QStringLiteral("Select ID from Signature where Title = :Title"), {{QStringLiteral("Title"), title}});
    // True as soon as any stored row has this title.
    return query.next();
}

QString SignatureRules::MakeNewTitle(const QString &base) const
{
    QSet<QString> titles;
    QSqlQuery query = m_atena.db().select(QStringLiteral("Select Title from Signature"));
    while (query.next())
        titles.insert(query.value(0).toString());
    // All stored titles are read once into a set, so each candidate name is checked in memory.
    return MakeNewStyleName(base, [&titles](const QString &title) { return titles.contains(title); });
}

bool SignatureRules::CurrentIsForeign() const
{
    return m_signatures->isActive() && !m_signatures->isEmpty() && IsForeignRow(*m_signatures);
}

bool SignatureRules::CurrentCreatorFlagsEditable() const
{
    if (!m_signatures->isActive() || m_signatures->isEmpty())
        return false;
    const QVariant creator = m_signatures->value(QStringLiteral("UserName"));
    // A null creator is passed on as an empty string.
    return CreatorFlagsEditable(creator.isNull() ? QString() : creator.toString(), GetLoginUserName());
}

bool SignatureRules::CurrentIsFixed() const
{
    return m_signatures->isActive() && !m_signatures->isEmpty()
        && m_signatures->value(QStringLiteral("Fixed")).toBool();
}

SignatureStateDisplay SignatureRules::CurrentStateDisplay() const
{
    return SignatureStateDisplayFor(m_signatures->isEditing(), CurrentIsFixed());
}
