#pragma once
// The style commands of the designer: loading a style list, new envelope, postcard and label
// sheet, copy, register (with rename), cancel and delete. The record rules (creator, Fixed,
// limits, defaults) stay with StyleRules; the steps that belong to the window come in as hooks.

#include "common/dialogs.h"
#include "data/record_set.h"
#include "style/style_fonts.h"

#include <QString>

#include <functional>

class Database;
class StyleRules;
struct LabelSheet;
class TAtenaDB;

inline const QString StylePostFailedMessage = QStringLiteral("登録に失敗しました！！");
inline const QString StyleNameMissingMessage = QStringLiteral("書式名を入力してください！！");
inline const QString ForeignStyleNoDeleteMessage = QStringLiteral("他の人が登録した書式の削除はできません");
inline const QString DiscardStyleEditMessage = QStringLiteral("編集を破棄してよろしいですか");
QString StyleSaveQuestion(const QString &name); // "様式 " + name + " を保存します"
QString StyleDeleteQuestion(const QString &name); // name + "を削除していいですか??"

// Runs a statement file of SqlDir (LoadSqlText) with its placeholders bound to params.
DataResult RunSqlFileStatement(Database &db, const QString &fileName, const QVariantMap &params);
// The questions before "削除" of the current row of a dataset with a creator (styles, sender
// blocks): for a foreign row "他の人が登録した書式の削除はできません" (error, Abort / Ignore)
// first, going on only on Ignore; then the question (Yes or declineButton). True when the row
// is to be deleted (the dataset's before-delete rule still applies then).
bool ConfirmDeleteOwnedRow(
    const RecordSet &rows, Dialogs &dialogs, MsgKind questionKind, const QString &question, MsgButton declineButton);

// The three lists of the list selector: 0 "ラベル", 1 "封筒\r\nハガキ", 2 "全て".
enum class StyleListIndex { Labels = 0, Envelopes = 1, AllStyles = 2 };
// The list query for the current login name.
QString StyleListText(int index);
// Reopens EnvelopeStyleQ with list `index` and runs the after-open analysis (back to the style
// that was current, EnvSQL1/EnvSort0). Refused while a style is being changed.
DataResult LoadStyleList(TAtenaDB &atena, StyleRules &rules, int index);

// Writes fonts into the current style's font row through EnvFontQ (a new row when the style
// has none), as "フォント登録" does; the orientation columns of an existing row stay.
DataResult StoreStyleFonts(TAtenaDB &atena, const ItemFonts &fonts);
// The fonts of the current style's font row as the designer would load them (defaults without
// a row). A colour text of the row that names no colour is added to *errors (one line each).
ItemFonts CurrentStyleFonts(TAtenaDB &atena, QStringList *errors = nullptr);

// What the designer window does for the commands. Every hook may be left unset; the comment
// says what an unset hook means.
struct StyleLifecycleHooks
{
    // "用紙サイズ選択" for a new row: sets the paper size, names the style after the paper with
    // "(n)" and sets Hagaki for "はがき". False when the window closed without a paper this time
    // (unset: false, the new envelope is dropped).
    std::function<bool()> selectPaperSize;
    std::function<void()> arrange; // "整列"
    std::function<void()> defaultSet; // "デフォルトセット": default fonts and label arrangement
    std::function<void()> oneLineOptionsOff; // the one-line address and name options off
    std::function<void()> changeEnvSize; // re-layout of the paper image
    std::function<void()> applyStyleFonts; // the style's fonts onto the items again
    std::function<void()> focusStyleName;
    std::function<void()> focusGrid;
    std::function<void(bool enabled)> setGridEnabled;
    std::function<void()> enableMarginGroup; // "余白  (mm)"
    std::function<void()> clearPaperImage; // paper and print-area panels to size 0
    std::function<void()> closeFontWindow; // when it is open
    // The text of the style name field (unset: the current EnvelopeName).
    std::function<QString()> styleNameText;
    // The fonts the designer shows for the six items (unset: CurrentStyleFonts).
    std::function<ItemFonts()> designerFonts;
    // "フォント登録" of the current style (unset: StoreStyleFonts with designerFonts).
    std::function<DataResult()> writeFontRow;
    // The register dialog: Ok "名前を変えて上書き保存", Retry "変更された名前で新規登録",
    // Cancel (unset: Cancel).
    std::function<MsgButton()> askRename;
};

enum class StylePostOutcome {
    NotEditing, // nothing to register
    Registered, // posted under its own ID
    RegisteredAsNew, // stored as a new style under the changed name
    Kept, // the user cancelled; the edit stays open
    NameMissing, // "書式名を入力してください！！"
    Failed, // "登録に失敗しました！！"; the edit stays open
};

class StyleLifecycle
{
public:
    StyleLifecycle(TAtenaDB &atena, StyleRules &rules, Dialogs &dialogs, StyleLifecycleHooks hooks = {});

    StyleLifecycleHooks &hooks() { return m_hooks; }

    DataResult LoadStyleList(int index);

    // "新規封筒", "新規ハガキ", "新規ラベル": a new row in the inserting state.
    DataResult ActionNewStyle();
    DataResult ActionNewHagaki();
    DataResult ActionLabelAppend();
    // "新規ラベル" for a sheet of the catalog: its paper, arrangement and margins, named after it.
    DataResult ActionLabelAppend(const LabelSheet &sheet);
    // "コピーして新規": a stored copy (with its font row) owned by the user, made current.
    DataResult ActionCopyAppend();
    // "登録".
    StylePostOutcome ActionStylePost();
    // "変更された名前で新規登録": the edited style stored as a new row under the name field's
    // text, with the user as creator and the designer's fonts; the edited style keeps its
    // stored values. Success without change when the name was not changed.
    DataResult ActionStyleReNamePost();
    // "ｷｬﾝｾﾙ": refusal when the user keeps the change.
    DataResult ActionStyleCancel();
    // "削除": refusal when the user or the delete rule stops it.
    DataResult ActionStyleDelete();

    // The first "はがき(n)" of n = 1 … 256 that no style has; empty when all are taken.
    QString NewHagakiName() const;

private:
    DataResult beginNewRow();
    DataResult arrangeNewLabel(DataResult result);
    DataResult postAndWriteFonts();
    QString nameFieldText() const;
    ItemFonts designerFonts() const;
    DataResult writeFontRow();
    void call(const std::function<void()> &hook) const;

    TAtenaDB &m_atena;
    StyleRules &m_rules;
    Dialogs &m_dialogs;
    StyleLifecycleHooks m_hooks;
};
