#pragma once
// The designer's page "署名": the sender-block list, the title, the frame's place and line, the
// text margins, the font of the selected text, the creator's boxes and "登録" / "ｷｬﾝｾﾙ" /
// "削除"; and on the paper image the block itself ("PanelSign"), dragged by its frame and
// resized by its bottom-right corner. It installs the sender-block rules on the data module's
// SignatureQ and the commands of the menu "署名作成(&X)".

#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class SignatureLifecycle;
class SignatureListModel;
class SignatureRules;
class StyleRules;
class TAtenaDB;
class TDBCheckBox;
class TDBEdit;
class TEnvelopeStyleSetForm;
class TSenderPanel;
class TSignatureIchiranForm;

inline const QString SignPrintNote
    = QStringLiteral("画面と印刷で行間が異なり、署名の余白に差が出ます。 プレビュー画面で確認して調整してください。");
inline const QString SignRoundNote
    = QStringLiteral("丸角のときにプレビューでは楕円に近く表示されますが、印刷では補正されます。");
inline const QString SignFontNote = QStringLiteral("変更したい文字を選択してクリック");

// Shows the page "署名" of the designer with the block of this title current, printed with the
// address ("宛名＋署名"); false when the designer has no such block.
bool ShowSenderBlockPage(TEnvelopeStyleSetForm &form, const QString &title);

class TSenderTabWidget : public QWidget
{
    Q_OBJECT
public:
    // Builds the page into the designer's tab "SignTabSheet" and the block onto its paper image.
    TSenderTabWidget(TEnvelopeStyleSetForm &form, TAtenaDB &atena, StyleRules &styleRules);
    ~TSenderTabWidget() override;

    SignatureRules &rules() { return *m_rules; }
    SignatureLifecycle &lifecycle() { return *m_lifecycle; }
    TSignatureIchiranForm *listForm() const { return m_listForm; }

    QTableView *SignDBGrid = nullptr;
    TDBEdit *SignTitleDBEdit = nullptr;
    QPushButton *SignIchiranButton = nullptr;
    QWidget *SignBasePanel = nullptr;
    QWidget *SignStylePanel = nullptr; // the frame groups: locked while Fixed
    TDBEdit *SignFTop = nullptr;
    TDBEdit *SignFLeft = nullptr;
    TDBEdit *SignFWidth = nullptr;
    TDBEdit *SignFHeight = nullptr;
    QPushButton *SignCenterWButton = nullptr;
    QPushButton *SignCenterLButton = nullptr;
    TDBCheckBox *SignFPrint = nullptr;
    QComboBox *SginFPenStyle = nullptr;
    TDBEdit *SginFPenWidth = nullptr;
    TDBCheckBox *FRoundRect = nullptr;
    TDBEdit *SignTTop = nullptr;
    TDBEdit *SignTLeft = nullptr;
    QPushButton *SignFontButton = nullptr;
    TDBCheckBox *SignStylePrivateBCheckBox = nullptr;
    TDBCheckBox *SignStyleFixedDBCheckBox = nullptr;
    QPushButton *SignPostButton = nullptr;
    QPushButton *SignCancelButton = nullptr;
    QPushButton *SignDeleteButton = nullptr;
    TSenderPanel *PanelSign = nullptr;

    QAction *ActionNewSignAppend = nullptr; // "新規署名"
    QAction *ActionSignCopyAppend = nullptr; // "コピーして新規"
    QAction *ActionSignIchiren = nullptr; // "署名一覧"
    QAction *ActionSignPost = nullptr; // "登録"
    QAction *ActionSignCancel = nullptr; // "ｷｬﾝｾﾙ"
    QAction *ActionSignDelete = nullptr; // "削除"
    QAction *ActionSignCenterringW = nullptr; // "ｾﾝﾀﾘﾝｸﾞ(幅優先)"
    QAction *ActionSignCenterringL = nullptr; // "ｾﾝﾀﾘﾝｸﾞ(余白優先)"
    QAction *ActionSignFontSet2 = nullptr; // "署名右クリック後のフォント設定"

    // Places the panel on the paper image (ActionSignPanelSet); frame size, text margins and
    // frame line from the row (ActionSignScreenPosSet); the row's text into the editor
    // (ActionSignTextSet); both (ActionSignIchTextSet).
    void ActionSignPanelSet();
    void ActionSignScreenPosSet();
    void ActionSignTextSet();
    void ActionSignIchTextSet();
    // The Fixed box's lock on the controls.
    void ActionSignStyleFixed();
    // Buttons and colours for the state of SignatureQ.
    void ActionStateDisplay();
    // The font dialog for the selected text of the editor.
    void SignFontSet();
    // The list window, modal.
    void ShowSignatureIchiran();
    // The panel shows for "宛名＋署名" and "署名だけ" when there is a block.
    void refreshVisibility();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPage();
    void wireMenu();
    void wireControls();
    void grabMenuAction(QAction *&slot, const QString &text);
    void gridClicked(int row);
    void editorChanged();
    void panelDragged(QPoint topLeft);
    bool envPanelMouse(QEvent *event);

    TEnvelopeStyleSetForm &m_form;
    TAtenaDB &m_atena;
    StyleRules &m_styleRules;
    std::unique_ptr<SignatureRules> m_rules;
    std::unique_ptr<SignatureLifecycle> m_lifecycle;
    std::unique_ptr<class SignatureResize> m_resize;
    SignatureListModel *m_gridModel = nullptr;
    TSignatureIchiranForm *m_listForm = nullptr;
    QLabel *m_noteLabel = nullptr;
    bool m_loadingText = false;
};
