#pragma once
// "封筒・はがき・ラベルの書式設定": the style list, the print options and the paper image of the
// current style with the current print row; "印刷" runs the print command through the preview.

#include "app/master_fm0_form.h"
#include "print/print_data.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "print/report_renderer.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

// Where the last used style is remembered in the user's ini file.
inline const QString LastUseSection = QStringLiteral("最後の利用履歴");
inline const QString LastStyleKey = QStringLiteral("封筒・ラベル");

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class StyleRules;
class TAtenaDB;
class TableModel;

// The paper image: the first page of the report for the current style and print row, scaled
// to fit the widget.
class TEnvPaperWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TEnvPaperWidget(QWidget *parent = nullptr);
    ~TEnvPaperWidget() override;

    void setReport(const ReportSetup &setup, const QList<AddressRecord> &rows);
    QSizeF pageSizeMm() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<ReportRenderer> m_report;
};

class TEnvelopeStyleSetForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    TEnvelopeStyleSetForm(TAtenaDB &atena, StyleRules &rules, QWidget *parent = nullptr);
    ~TEnvelopeStyleSetForm() override;

    // The report run of "印刷"; the real preview unless a test puts another in.
    std::function<bool(const ReportSetup &, const QList<AddressRecord> &, QWidget *)> showPreview;
    // The address file whose options are restored and stored; empty when none was read.
    std::function<QString()> currentAddressFile;

    // Shows the window modally; senderOnly when there are no addresses to print.
    void ShowFor(bool senderOnly);
    // Opens the style list and restores the options of the address file; false when the
    // styles could not be read (the user was told).
    bool PrepareShow(bool senderOnly);

    const PrintOptions &options() const { return m_options; }
    void setOptions(const PrintOptions &options);
    PrintRunSettings runSettings() const;
    ReportSetup currentSetup() const;
    PrintJobResult lastPrint() const { return m_lastPrint; }

    QTabWidget *PageControl = nullptr;
    QTableView *EnvStyleDBGrid = nullptr;
    TEnvPaperWidget *EnvPanel = nullptr;
    QComboBox *SamaComboBox = nullptr;
    QCheckBox *CheckBoxPrintBarCode = nullptr;
    QCheckBox *CustCodePrintCheckBox = nullptr;
    QCheckBox *AddOneLineCheckBox = nullptr;
    QCheckBox *NameOneLineCheckBox = nullptr;
    QCheckBox *CheckBoxAdd1WordWrap = nullptr;
    QCheckBox *CheckBoxAdd2WordWrap = nullptr;
    QCheckBox *CheckBoxName1WordWrap = nullptr;
    QCheckBox *CheckBoxName2WordWrap = nullptr;
    QCheckBox *CutMarkCheckBox = nullptr;
    QButtonGroup *SignPrintRadioGroup = nullptr;
    QSpinBox *NumberOfCcuts = nullptr;
    QSpinBox *PrintPos = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *CloseButton = nullptr;

    void ActionPrintExecute();
    void ActionCloseExecute();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildOptionsPanel(QWidget *panel);
    void readOptionsFromControls();
    void refreshPaper();
    void storeOptions();
    QList<AddressRecord> printRows() const;

    TAtenaDB &m_atena;
    StyleRules &m_rules;
    TableModel *m_styleModel = nullptr;
    PrintOptions m_options;
    PrintJobResult m_lastPrint;
    bool m_loading = false;
};
