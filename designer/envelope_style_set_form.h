#pragma once
// "封筒・はがき・ラベルの書式設定": the style list and settings, the print options and the paper
// image of the current style with the current print row; the print commands run from here.

#include "common/dialogs.h"
#include "print/print_data.h"
#include "print/print_job.h"
#include "print/report_renderer.h"
#include "style/label_sheet_catalog.h"
#include "style/layout_commands.h"
#include "style/paper_size_choice.h"
#include "style/print_options.h"
#include "style/style_fonts.h"
#include "widgets/master_fm0_form.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// Where the last used style and sender block are remembered in the user's ini file.
inline const QString LastUseSection = QStringLiteral("最後の利用履歴");
inline const QString LastStyleKey = QStringLiteral("封筒・ラベル");
inline const QString LastSignatureKey = QStringLiteral("署名");
inline const QString StyleSetFormSection = QStringLiteral("StyleSetForm");
inline const QString StyleEditPendingQuestion = QStringLiteral("様式が編集途中です\r\n確定しますか？");
extern const QString DisplaySizeExplanation;

class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;
class StyleRules;
class TAtenaDB;
class QMenu;
class StyleLifecycle;
struct StyleLifecycleHooks;
class StyleListModel;
class TEnvSizeGetForm;
class TEnveFontSelectForm;
class TKihonStylePanel;
class TPaperImageWidget;
class TPostPrinPosForm;
class TPredPaperStyleIchiranForm;
class TPrintCustGridForm;

// A font row whose colour text names no colour; %1 the style, %2 the texts, one a line.
inline const QString FontColourErrorMessage
    = QStringLiteral("書式「%1」のフォントの色を読み取れません（黒で表示します）。\r\n%2");

class TEnvelopeStyleSetForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    TEnvelopeStyleSetForm(TAtenaDB &atena, StyleRules &rules, QWidget *parent = nullptr);
    ~TEnvelopeStyleSetForm() override;

    // The report run of "印刷"; the real preview unless a test puts another in.
    std::function<bool(const ReportSetup &, const QList<AddressRecord> &, QWidget *)> showPreview;
    // "プリンター設定": the printer set-up; true when the user accepted it.
    std::function<bool(const ReportSetup &, QWidget *)> printerSetup;
    // The address file whose options are restored and stored; empty when none was read.
    std::function<QString()> currentAddressFile;
    // Whether a different address file was read since the window last showed; cleared by it.
    std::function<bool()> takeDataChanged;
    // The main window's end command ("終了" and the forced end continue with it).
    std::function<void()> endProgram;
    // The main window's question about its unsaved list, asked by "終了" before the designer
    // goes; false keeps the program (and the designer) open.
    std::function<bool()> mayEndProgram;
    // Corrections of 宛名リスト were written back into the address list (that many rows).
    std::function<void(int rows)> printEditsWrittenBack;
    // True when the per-user folder was deleted in this run: nothing is written to it then.
    std::function<bool()> userFolderCleared;
    // The register dialog (TStyleRenameForm unless a test puts another in): Ok, Retry or Cancel.
    std::function<MsgButton(QWidget *)> askRename;
    // The paper-size window (TEnvSizeGetForm unless a test puts another in).
    std::function<PaperWindowResult(double height, double width)> paperWindow;
    // What "宛名リスト" needs of the main window: a file it saved enters the used-file history;
    // "Jsonで保存" saves the print data as the main window's JSON export does; the silent set-up
    // of the address zip table, when it is empty.
    std::function<void(const QString &)> rememberFile;
    std::function<void()> savePrintDataJson;
    std::function<void()> setUpZipTables;
    // "新規ラベル": the sheet chosen (TLabelSheetDialog unless a test puts another in); none cancels.
    std::function<std::optional<LabelSheet>(QWidget *)> chooseLabelSheet;

    // Shows the window modally; senderOnly when there are no addresses to print. A style name
    // makes that style current instead of the remembered one.
    void ShowFor(bool senderOnly, const QString &styleName = {});
    // The first style of the list with this name becomes current; false when there is none.
    bool SelectStyle(const QString &styleName);
    // Opens the style list and restores the options of the address file; false when the
    // styles could not be read (the user was told).
    bool PrepareShow(bool senderOnly);

    const PrintOptions &options() const { return m_options; }
    void setOptions(const PrintOptions &options);
    PrintRunSettings runSettings() const;
    PrintCorrectionMm correction() const;
    ReportSetup currentSetup() const;
    PrintJobResult lastPrint() const { return m_lastPrint; }
    const ItemFonts &itemFonts() const { return m_fonts; }

    QMenuBar *ActionMainMenuBar1 = nullptr;
    QToolBar *DeveloperToolBar = nullptr;
    QSplitter *MainSplitter = nullptr;
    QWidget *OperationPanel = nullptr;
    QTabWidget *PageControl = nullptr;
    QButtonGroup *StyleRadioGroup = nullptr;
    QTableView *EnvStyleDBGrid = nullptr;
    TKihonStylePanel *KihonStylePanel = nullptr;
    TPaperImageWidget *PaperImage = nullptr;
    QMenu *StylePopupMenu = nullptr;
    QComboBox *SamaComboBox = nullptr;
    QCheckBox *CheckBoxPrintBarCode = nullptr;
    QCheckBox *CustCodePrintCheckBox = nullptr;
    QCheckBox *AddOneLineCheckBox = nullptr;
    QCheckBox *NameOneLineCheckBox = nullptr;
    QCheckBox *CheckBoxAdd1WordWrap = nullptr;
    QCheckBox *CheckBoxAdd2WordWrap = nullptr;
    QCheckBox *CheckBoxName1WordWrap = nullptr;
    QCheckBox *CheckBoxName2WordWrap = nullptr;
    QComboBox *VerticalNumbersComboBox = nullptr; // "縦書きの数字": VerticalNumbers
    QComboBox *VerticalHyphenComboBox = nullptr; // "縦書きのハイフン": VerticalHyphen
    QCheckBox *CondenseOverflowCheckBox = nullptr; // "はみ出す行を縮小"
    QCheckBox *CutMarkCheckBox = nullptr;
    QButtonGroup *SignPrintRadioGroup = nullptr;
    QButtonGroup *LabelOrderRadioGroup = nullptr; // "ラベルの順番": 縦 0, 横 1
    QSpinBox *NumberOfCcuts = nullptr;
    QSpinBox *PrintPos = nullptr;
    QLabel *PageTopMarginLabel = nullptr;
    QLabel *PageLeftMarginLabel = nullptr;
    QLabel *PrinterCorrectionLabel = nullptr; // the remembered printer's own correction
    QPushButton *PrintButton = nullptr;
    QPushButton *PrinterSetupButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *RecordPanel = nullptr;
    QLabel *SizePanel = nullptr;

    QAction *ActionCloseCheck = nullptr; // "終了(&R)"
    QAction *ActionClose = nullptr; // "閉じる(&Z)"
    QAction *ActionNewLabel = nullptr; // "新規ラベル(&Z)"
    QAction *ActionNewStyle = nullptr; // "新規封筒(&Y)"
    QAction *ActionNewHagaki = nullptr; // "新規ハガキ(&X)"
    QAction *ActionCopyAppend = nullptr; // "コピーして新規(&W)"
    QAction *ActionActualSize = nullptr; // "用紙サイズを実寸(&Y)"
    QAction *ActionPrintImage = nullptr; // "印刷イメージ(&X)"
    QAction *ActionDisplaySizeHelp = nullptr; // "表示サイズについて(&Z)"
    QAction *ActionFormSizeReset = nullptr; // "Formサイズリセット(&F)"
    QAction *ActionColorSet = nullptr; // "カラー(&T)"
    QAction *ActionPrintMenu = nullptr; // "印刷(&Z)", Ctrl+P
    QAction *ActionTestPrint = nullptr; // "印刷見本プリント(&M)"
    QAction *ActionShowEnvStyleIchira2 = nullptr; // "登録書式一覧(&Y)"

    // The colour settings window ("カラー"); the program puts its own in.
    std::function<void()> showColorSettings;

    void ActionPrintExecute();
    void ActionPrinterSetingExecute();
    void ActionTestPrintExecute();
    void ActionCloseExecute();
    // "終了": ends the program from the designer (asks first when a style is being changed).
    void ActionCloseCheckExecute();
    // The idle shutdown while the designer shows: pending changes are kept without asking.
    void ActionForcedTermination();
    // "Formサイズリセット".
    void ActionFormSizeResetExecute();
    // Print-position correction: down / up / right / left by 0.5 mm, and back to 0.
    void ActionPageShift(double downMm, double rightMm);
    void ActionPageMarginReset();
    // The display mode: true "印刷イメージ", false "用紙サイズを実寸".
    void setPrintImageMode(bool printImage);
    bool printImageMode() const { return m_printImageMode; }
    // Applies the state colours and enabled commands for the current style.
    void ActionStateDisplay();

    // The item images: their texts from the current print row, which of them show, the fonts
    // of the current style, the paper and the item places.
    void ActionLabelCaptionSet();
    // "最長文字確認": moves the print data to the row with the longest text.
    void ActionMaxLengthPreview();
    // "宛名リスト", created on first use and kept; it closes with this window and goes with it.
    TPrintCustGridForm *PrintCustGridForm();
    QAction *ActionPrintCustGrid = nullptr;
    QAction *ActionPrintErrorCheck = nullptr;
    QAction *ActionMaxLengthPreviewAction = nullptr;
    void ActionAtenaSetLabeVisible();
    void ActionFontSizeChange();
    void ActionChangeEnvSize();
    void ActionChangePrintIchi();
    // "印字向き": 0 horizontal, 1 vertical; the fonts follow and "整列" runs.
    void ActionHoriVerti(int horiVerti);
    void ActionLabelAlign();
    void ActionLabelArrange();
    void ActionLabelDefaultSet();
    void ActionMoveLayout(MoveDirection direction);
    // The up/down control beside "フォント": every item one point larger or smaller.
    void ActionFontSizeStep(int delta);
    void ActionFontSelect();
    void ActionSetEnvSize();
    void ActionSetHagakiSize();
    void ActionPostPrintPosSet();
    void ShowEnvStyleIchiran();
    StyleLifecycle &lifecycle() { return *m_lifecycle; }
    LayoutCommands &layoutCommands() { return *m_layout; }
    PaperSizeChoice &paperSizeChoice() { return *m_paperChoice; }
    TEnveFontSelectForm *fontWindow() const { return m_fontForm; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of the window, built in this order by the constructor.
    void buildMenus();
    QHBoxLayout *buildRecordNavigation(); // steps through the print data
    QScrollArea *buildOperationPanel(); // the left side: the pages, the print options and buttons
    QWidget *buildStylePage(); // the style list and the style's settings
    void buildOptionsPanel(QWidget *panel);
    QHBoxLayout *buildPrintButtons();
    QStatusBar *buildStatusBar();
    void chooseDefaultGeometry();
    void connectButtonsAndRecords();
    QWidget *buildCorrectionPanel(QWidget *parent);
    void readOptionsFromControls();
    void refreshPaper();
    void refreshPrinterCorrection(const EnvelopeStyleRecord &style);
    void styleChanged();
    void buildPopupMenu();
    void wireStyleCommands();
    StyleLifecycleHooks lifecycleHooks();
    void refreshRecordPanel();
    void storeOptions();
    void writeLastUse();
    void writeWindowMemory();
    void readWindowMemory();
    bool anythingBeingEdited() const;
    void postPending();
    void cancelPending();
    // Asks StyleEditPendingQuestion when something is being changed; false on Cancel.
    bool settlePendingEdits();
    void closeDatasets();
    // What "終了" and the forced end share once the pending changes are settled.
    void endProgramFromDesigner();
    // As the designer closes: the corrections of 宛名リスト go back to the address list, asked
    // with their count unless nobody is there to answer.
    void offerPrintEditsBack(bool ask);
    void runPrint(bool testMode);
    void loadStyleList(int index);
    QList<AddressRecord> printRows() const;

    TAtenaDB &m_atena;
    QPointer<TPrintCustGridForm> m_printCustGrid;
    StyleRules &m_rules;
    StyleListModel *m_styleModel = nullptr;
    std::unique_ptr<LayoutCommands> m_layout;
    std::unique_ptr<StyleLifecycle> m_lifecycle;
    std::unique_ptr<PaperSizeChoice> m_paperChoice;
    TEnvSizeGetForm *m_envSizeForm = nullptr;
    TPostPrinPosForm *m_postPrinPosForm = nullptr;
    TEnveFontSelectForm *m_fontForm = nullptr;
    TPredPaperStyleIchiranForm *m_listForm = nullptr;
    PrintOptions m_options;
    PrintJobResult m_lastPrint;
    ItemFonts m_fonts;
    PrintCorrectionMm m_correction;
    QRect m_defaultGeometry;
    QList<int> m_defaultSplitter;
    bool m_loading = false;
    bool m_printImageMode = true;
    bool m_closingSettled = false;
};
