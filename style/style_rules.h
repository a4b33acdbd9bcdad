#pragma once
// The rules every style row obeys, whichever window changes it: the calculated columns and the
// paper name of EnvelopeStyleQ, the defaults of a new row, the creator and the Fixed lock, the
// position limits, the registration time, deleting a style with its font row, the analysis of
// a list query, and the two postcard presets. StyleRules attaches them to the data module's
// EnvelopeStyleQ and EnvFontQ; the rest are plain functions.

#include "data/dataset.h"
#include "data/record_set.h"
#include "style/paper_rules.h"
#include "style/style_record.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class TAtenaDB;

// The label counts across (ColCount) and down (RowCount) of a style.
constexpr int MinLabelCount = 1;
constexpr int MaxLabelCount = 100;
inline const QString FixedStyleEditMessage
    = QStringLiteral("恐れ入りますが、Fixedされた書式は作成者以外は変更できません!!\r\n"
                     "必要があれば「コピーして新規」であなた用の書式データを作成してください");
inline const QString ForeignStyleDeleteMessage
    = QStringLiteral("恐れ入りますが、登録したユーザー以外は削除できません!!");

// Column declarations of the two datasets: types, captions, display formats, the defaults of a
// new row and the calculated columns LabelWidth, LabelHeight, NumOfCut, IsLabel and PaperName.
QList<FieldDef> EnvelopeStyleFieldDefs();
QList<FieldDef> EnvFontFieldDefs();

// A style is foreign when its creator is somebody else; a style without creator is nobody's.
// Names are compared exactly.
bool IsForeignStyle(const QString &userName, const QString &loginName);
// The "非公開" and "Fixed(変更不可)" boxes are for the creator only.
bool CreatorFlagsEditable(const QString &userName, const QString &loginName);
// The same rules on the current row of a dataset with the columns UserName and Fixed (styles
// and sender blocks), for the login name of this run: a foreign row cannot be deleted, a
// foreign Fixed row cannot be changed.
bool IsForeignRow(const RecordSet &rows);
bool IsForeignFixedRow(const RecordSet &rows);

// The EnveShu of the first paper whose Tate and Yoko equal the height and width; empty when
// there is none.
QString PaperNameFor(const QList<PaperSize> &papers, double height, double width);

// "New(n)_" + the base name after its first "_", for the first n of 1 … 256 whose name is free;
// New(256)_… when all are taken.
QString MakeNewStyleName(const QString &baseName, const StyleNameExists &nameExists);

// A list query split into its selection and its own sort clause, both lower-cased. Quoted texts
// (a login name in the selection) keep their letters and are not searched for "order". A query
// without "order" is all selection, with an empty sort clause.
struct StyleListQueryParts
{
    QString EnvSQL0; // the whole query
    QString EnvSQL1; // before the first "order", trimmed
    QString EnvSort0; // from the first "order" to the end, trimmed
};
StyleListQueryParts AnalyseStyleListQuery(const QString &sql);

// What the designer shows for the state of the style and font datasets.
struct StyleStateDisplay
{
    enum class Colour { Fixed, ButtonFace, Window, Editing };
    Colour styleBasePanel = Colour::ButtonFace;
    Colour envPanel = Colour::Window;
    bool styleCommandsEnabled = true; // ActionNewStyle, ActionLabelAppend, ActionCopyAppend, ActionStyleDelete
    bool postCancelEnabled = false; // ActionStylePost, ActionStyleCancel
    bool listCommandsEnabled = true; // ActionShowEnvStyleIchira2, EnvStyleDBGrid, StyleRadioGroup
    QString gridHelpKeyword; // "書式の変更を確定してください。" while changing
    bool operator==(const StyleStateDisplay &) const = default;
};
StyleStateDisplay StyleStateDisplayFor(bool changing, bool fixed);

class StyleRules : public QObject
{
    Q_OBJECT
public:
    // Installs the rules on atena's EnvelopeStyleQ and EnvFontQ (the datasets must be closed:
    // the declarations apply from the next open). They stay until this object is destroyed.
    explicit StyleRules(TAtenaDB &atena, QObject *parent = nullptr);
    ~StyleRules() override;

    // The stored EnvelopeName of the style with this ID (as text); empty when no row has it.
    QString OrgEnvelopeName(const QString &idText) const;
    // Sets the limits of the position columns from the current row's label size.
    void ActionEnvelopeMaxPosSet();
    // "はがき標準" and "官製はがき標準": put a browsing style into edit, then assign the preset's
    // values in order. A refused edit or value stops there; values assigned before it stay.
    DataResult ActionHagakiStandard();
    DataResult ActionHagakiPostFrameStandard();
    // After EnvelopeStyleQ was opened with a list query: back to the style that was current at
    // its last close, and EnvSQL0/EnvSQL1/EnvSort0 of the data module from the query.
    void AfterOpenAnalysis();
    QString MakeNewStyleName(const QString &baseName) const;
    // Whether any style of the table (all users, private ones included) has this name.
    bool StyleNameTaken(const QString &name) const;
    // The same test against the names of the table read once, for trying many names in a row.
    StyleNameExists TakenStyleNames() const;
    // Whether the table holds any style at all.
    bool HasAnyStyle() const;

    // The current row of EnvelopeStyleQ (with a pending change) and its font row.
    EnvelopeStyleRecord CurrentStyle() const;
    EnvFontRecord CurrentFont() const;
    bool CurrentStyleIsForeign() const;
    StyleStateDisplay CurrentStateDisplay() const;

    // The paper list of the PaperName look-up; read again whenever EnvelopeStyleQ opens.
    void ReloadPaperSizes();
    const QList<PaperSize> &paperSizes() const { return m_papers; }

    // While suspended (a list being re-sorted), the two signals below stay quiet.
    void setReactionsSuspended(bool suspended) { m_suspended = suspended; }
    bool reactionsSuspended() const { return m_suspended; }

signals:
    // The current style changed: the designer, when showing, lays itself out again.
    void currentStyleChanged();
    // EnvelopeStyleQ or EnvFontQ started or ended a change.
    void stateDisplayChanged();

private:
    void install();
    bool beforeEdit(RecordSet &styles);
    bool beforeDelete(RecordSet &styles);
    DataResult assignAll(const QList<std::pair<QString, QVariant>> &values);
    DataResult beginChange();

    TAtenaDB &m_atena;
    QPointer<Dataset> m_styles;
    QPointer<Dataset> m_fonts;
    QList<PaperSize> m_papers;
    bool m_suspended = false;
};
