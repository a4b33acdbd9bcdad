#pragma once
// The rules every sender block (Signature row) obeys, whichever window changes it: the column
// declarations of SignatureQ, the creator and Fixed rules (shared with styles), the
// registration time, the frame of a new block, centring, the template of a new block, and what
// the designer shows for the dataset's state. SignatureRules attaches them to the data module's
// SignatureQ; the rest are plain functions.

#include "data/dataset.h"
#include "data/record_set.h"
#include "style/style_record.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class TAtenaDB;

inline const QString FixedSignatureEditMessage
    = QStringLiteral("恐れ入りますが、Fixedされた署名は作成者以外は変更できません!!\r\n"
                     "必要があれば「コピーして新規」であなた用の署名データを作成してください");
inline const QString ForeignSignatureDeleteMessage
    = QStringLiteral("恐れ入りますが、登録したユーザー以外は削除できません!!");
inline const QString DiscardSignatureEditMessage = QStringLiteral("編集を破棄してよろしですか");
// The title of a new block before "New(n)_" is put in front of it.
inline const QString NewSignatureBaseTitle = QStringLiteral("タイトルを入力");

QString SignatureSaveQuestion(const QString &title); // "署名 " + title + " を保存します"
QString SignatureDeleteQuestion(const QString &title); // title + " を削除してよろしいですか？"

// Column declarations of SignatureQ, with the defaults of a new row and the look-up column
// "線種名" (the name of the frame's line style).
QList<FieldDef> SignatureFieldDefs();

// The frame and text margins of a block, millimetres.
struct SignatureGeometry
{
    double FTop = 0;
    double FLeft = 0;
    double FWidth = 0;
    double FHeight = 0;
    double TTop = 0;
    double TLeft = 0;
    bool operator==(const SignatureGeometry &) const = default;
};
// A new block on the style's paper: 100 mm above the paper's bottom edge, 20 mm from the left,
// 80 mm wide (less on paper narrower than 110 mm: 30 mm less than the paper), 40 mm high, the
// text 3 mm below the frame's top and 5 mm inside its sides.
SignatureGeometry NewSignatureGeometry(const EnvelopeStyleRecord &style);

// "ｾﾝﾀﾘﾝｸﾞ(幅優先)": the left edge that centres a frame of this width on the label.
double CentredLeftKeepingWidth(double labelWidth, double frameWidth);
// "ｾﾝﾀﾘﾝｸﾞ(余白優先)": the width that centres a frame with this left edge on the label.
double CentredWidthKeepingLeft(double labelWidth, double frameLeft);

// What the Fixed box locks while it is checked, for everybody, the creator included, until the
// creator clears it: the title and the text are read-only, the frame group is disabled, the
// block cannot be dragged, resized, centred or deleted.
struct SignatureLock
{
    bool locked = false;
    bool titleReadOnly = false;
    bool textReadOnly = false;
    bool framePanelEnabled = true; // SignStylePanel
    bool deleteEnabled = true;
    bool operator==(const SignatureLock &) const = default;
};
SignatureLock SignatureLockFor(bool fixed);

// What the designer shows for the state of SignatureQ.
struct SignatureStateDisplay
{
    enum class Colour { Fixed, ButtonFace, Editing };
    Colour signBasePanel = Colour::ButtonFace;
    bool postCancelEnabled = false; // "登録", "ｷｬﾝｾﾙ"
    bool deleteEnabled = true; // "削除"
    bool blockCommandsEnabled = true; // "新規署名", "コピーして新規", "署名一覧"
    bool gridEnabled = true; // SignDBGrid
    bool operator==(const SignatureStateDisplay &) const = default;
};
SignatureStateDisplay SignatureStateDisplayFor(bool changing, bool fixed);

// The text a new block starts with: the template of SqlDir (the RTF one an older installation
// kept, else the HTML one), else the one shipped with the program.
QByteArray NewSignatureTemplate();

class SignatureRules : public QObject
{
    Q_OBJECT
public:
    // Installs the rules on atena's SignatureQ (closed: the declarations apply from its next
    // open). They stay until this object is destroyed.
    explicit SignatureRules(TAtenaDB &atena, QObject *parent = nullptr);
    ~SignatureRules() override;

    Dataset &signatures() { return *m_signatures; }
    const Dataset &signatures() const { return *m_signatures; }

    // Whether any block of the table (all users, private ones included) has this title.
    bool TitleTaken(const QString &title) const;
    // "New(n)_" + the part of base after its first "_", for the first free n of 1 … 256.
    QString MakeNewTitle(const QString &base) const;

    // The current block is somebody else's (a block without creator is nobody's).
    bool CurrentIsForeign() const;
    // The "非公開" and "Fixed(変更不可)" boxes: for the creator only.
    bool CurrentCreatorFlagsEditable() const;
    // The Fixed box as it stands now (a pending change counts).
    bool CurrentIsFixed() const;
    SignatureStateDisplay CurrentStateDisplay() const;

    // While suspended (the list being re-sorted), the signals below stay quiet.
    void setReactionsSuspended(bool suspended) { m_suspended = suspended; }
    bool reactionsSuspended() const { return m_suspended; }

signals:
    // The current block changed (after open and after each scroll).
    void currentSignatureChanged();
    // SignatureQ started or ended a change.
    void stateDisplayChanged();

private:
    void install();
    void reloadPenStyles();

    TAtenaDB &m_atena;
    QPointer<Dataset> m_signatures;
    QList<std::pair<int, QString>> m_penStyles; // NI1, S1 of ConstDef
    bool m_suspended = false;
};
