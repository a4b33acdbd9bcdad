#include "designer/envelope_style_set_form.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "data/atena_db.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "data/schema.h"
#include "data/table_model.h"
#include "designer/style_fonts.h"
#include "designer/style_rules.h"
#include "print/print_job.h"
#include "print/print_option_store.h"
#include "print/report_preview_dialog.h"
#include "print/sender_block.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TEnvPaperWidget::TEnvPaperWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("EnvPanel"));
    setMinimumSize(320, 320);
    setAutoFillBackground(true);
}

TEnvPaperWidget::~TEnvPaperWidget() = default;

void TEnvPaperWidget::setReport(const ReportSetup &setup, const QList<AddressRecord> &rows)
{
    m_report = std::make_unique<ReportRenderer>();
    m_report->setUp(setup, rows);
    update();
}

QSizeF TEnvPaperWidget::pageSizeMm() const
{
    return m_report ? m_report->pageSizeMm() : QSizeF();
}

void TEnvPaperWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (!m_report)
        return;
    const QSizeF paper = m_report->pageSizeMm();
    if (paper.width() <= 0 || paper.height() <= 0)
        return;
    // The report draws in the device's own resolution: millimetres in device pixels first,
    // then shrunk so the whole paper fits with a small border.
    const QSizeF paperPx(paper.width() * logicalDpiX() / 25.4, paper.height() * logicalDpiY() / 25.4);
    const double border = 8;
    const double scale = std::min((width() - 2 * border) / paperPx.width(), (height() - 2 * border) / paperPx.height());
    if (scale <= 0)
        return;
    painter.translate((width() - paperPx.width() * scale) / 2, (height() - paperPx.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.fillRect(QRectF(QPointF(0, 0), paperPx), Qt::white);
    painter.save();
    m_report->paintPage(painter, 0);
    painter.restore();
    painter.setPen(QPen(Qt::darkGray, 0));
    painter.drawRect(QRectF(QPointF(0, 0), paperPx));
}

TEnvelopeStyleSetForm::TEnvelopeStyleSetForm(TAtenaDB &atena, StyleRules &rules, QWidget *parent)
    : TMasterFM0Form(parent)
    , showPreview(ShowReportPreview)
    , m_atena(atena)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("EnvelopeStyleSetForm"));
    setWindowTitle(QStringLiteral("封筒・はがき・ラベルの書式設定"));
    resize(1100, 720);

    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    root->addLayout(left, 0);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *stylePage = new QWidget(PageControl);
    auto *styleLayout = new QVBoxLayout(stylePage);
    EnvStyleDBGrid = new QTableView(stylePage);
    EnvStyleDBGrid->setObjectName(QStringLiteral("EnvStyleDBGrid"));
    EnvStyleDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EnvStyleDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    EnvStyleDBGrid->verticalHeader()->hide();
    m_styleModel = new TableModel(nullptr, this);
    m_styleModel->setReadOnly(true);
    styleLayout->addWidget(EnvStyleDBGrid);
    PageControl->addTab(stylePage, QStringLiteral("用紙・宛名"));
    // The sender blocks get their page here.
    auto *signPage = new QWidget(PageControl);
    signPage->setObjectName(QStringLiteral("SignTabSheet"));
    PageControl->addTab(signPage, QStringLiteral("署名"));
    left->addWidget(PageControl, 1);

    auto *optionsPanel = new QGroupBox(QStringLiteral("印刷オプション"), this);
    buildOptionsPanel(optionsPanel);
    left->addWidget(optionsPanel);

    auto *buttons = new QHBoxLayout;
    PrintButton = new QPushButton(QStringLiteral("印刷"), this);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    CloseButton = new QPushButton(QStringLiteral("終了"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addStretch();
    buttons->addWidget(PrintButton);
    buttons->addWidget(CloseButton);
    left->addLayout(buttons);

    EnvPanel = new TEnvPaperWidget(this);
    root->addWidget(EnvPanel, 1);

    connect(PrintButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionPrintExecute);
    connect(CloseButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionCloseExecute);
    connect(&m_rules, &StyleRules::currentStyleChanged, this, &TEnvelopeStyleSetForm::refreshPaper);
    connect(m_atena.EnvelopeStyleQ, &RecordSet::currentChanged, this, [this](int pos) {
        if (QItemSelectionModel *selection = EnvStyleDBGrid->selectionModel()) {
            const QModelIndex index = m_styleModel->index(pos, 0);
            if (index.isValid() && selection->currentIndex().row() != pos)
                selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        refreshPaper();
    });
    connect(m_atena.CustDataPT, &RecordSet::currentChanged, this, &TEnvelopeStyleSetForm::refreshPaper);
}

TEnvelopeStyleSetForm::~TEnvelopeStyleSetForm() = default;

void TEnvelopeStyleSetForm::buildOptionsPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("様・御中"), panel));
    SamaComboBox = new QComboBox(panel);
    SamaComboBox->setObjectName(QStringLiteral("SamaComboBox"));
    SamaComboBox->setEditable(true);
    SamaComboBox->addItems({QStringLiteral("様"), QStringLiteral("御中"), QStringLiteral("殿")});
    top->addWidget(SamaComboBox);
    const auto box = [panel](QCheckBox *&member, const QString &name, const QString &text) {
        member = new QCheckBox(text, panel);
        member->setObjectName(name);
        return member;
    };
    top->addWidget(box(CheckBoxPrintBarCode, QStringLiteral("CheckBoxPrintBarCode"), QStringLiteral("バーコード印刷")));
    top->addWidget(box(CustCodePrintCheckBox, QStringLiteral("CustCodePrintCheckBox"), QStringLiteral("お客様ｺｰﾄﾞ印刷")));
    layout->addLayout(top);

    auto *lines = new QHBoxLayout;
    lines->addWidget(box(AddOneLineCheckBox, QStringLiteral("AddOneLineCheckBox"), QStringLiteral("住所１＋住所２")));
    lines->addWidget(box(NameOneLineCheckBox, QStringLiteral("NameOneLineCheckBox"), QStringLiteral("名前１＋名前２")));
    layout->addLayout(lines);
    auto *wraps = new QHBoxLayout;
    wraps->addWidget(new QLabel(QStringLiteral("自動改行"), panel));
    wraps->addWidget(box(CheckBoxAdd1WordWrap, QStringLiteral("CheckBoxAdd1WordWrap"), QStringLiteral("住所１")));
    wraps->addWidget(box(CheckBoxAdd2WordWrap, QStringLiteral("CheckBoxAdd2WordWrap"), QStringLiteral("住所２")));
    wraps->addWidget(box(CheckBoxName1WordWrap, QStringLiteral("CheckBoxName1WordWrap"), QStringLiteral("名前１")));
    wraps->addWidget(box(CheckBoxName2WordWrap, QStringLiteral("CheckBoxName2WordWrap"), QStringLiteral("名前２")));
    layout->addLayout(wraps);

    auto *content = new QGroupBox(QStringLiteral("印刷内容"), panel);
    auto *contentLayout = new QHBoxLayout(content);
    SignPrintRadioGroup = new QButtonGroup(panel);
    const QStringList contentTexts = {QStringLiteral("宛名だけ"), QStringLiteral("宛名＋署名"), QStringLiteral("署名だけ")};
    for (int i = 0; i < contentTexts.size(); ++i) {
        auto *radio = new QRadioButton(contentTexts.at(i), content);
        SignPrintRadioGroup->addButton(radio, i);
        contentLayout->addWidget(radio);
    }
    layout->addWidget(content);

    auto *counts = new QGroupBox(QStringLiteral("枚数・印字開始位置"), panel);
    auto *countLayout = new QHBoxLayout(counts);
    countLayout->addWidget(new QLabel(QStringLiteral("枚数"), counts));
    NumberOfCcuts = new QSpinBox(counts);
    NumberOfCcuts->setObjectName(QStringLiteral("NumberOfCcuts"));
    NumberOfCcuts->setRange(1, MaxNumberOfCcuts);
    countLayout->addWidget(NumberOfCcuts);
    countLayout->addWidget(new QLabel(QStringLiteral("開始ラベル位置"), counts));
    PrintPos = new QSpinBox(counts);
    PrintPos->setObjectName(QStringLiteral("PrintPos"));
    PrintPos->setRange(1, 1);
    countLayout->addWidget(PrintPos);
    countLayout->addWidget(box(CutMarkCheckBox, QStringLiteral("CutMarkCheckBox"), QStringLiteral("トンボ")));
    layout->addWidget(counts);

    for (QCheckBox *check : {CheckBoxPrintBarCode, CustCodePrintCheckBox, AddOneLineCheckBox, NameOneLineCheckBox,
                             CheckBoxAdd1WordWrap, CheckBoxAdd2WordWrap, CheckBoxName1WordWrap, CheckBoxName2WordWrap})
        connect(check, &QCheckBox::toggled, this, [this] { readOptionsFromControls(); });
    connect(CutMarkCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        // Cut marks only where the labels reach the paper's edge; the user is told otherwise.
        const bool kept = CutMarkCheckBoxClicked(m_rules.CurrentStyle(), checked, AppDialogs());
        if (kept != checked) {
            const QSignalBlocker blocker(CutMarkCheckBox);
            CutMarkCheckBox->setChecked(kept);
        }
        readOptionsFromControls();
    });
    connect(SamaComboBox, &QComboBox::currentTextChanged, this, [this] { readOptionsFromControls(); });
    connect(SignPrintRadioGroup, &QButtonGroup::idClicked, this, [this] { readOptionsFromControls(); });
}

void TEnvelopeStyleSetForm::setOptions(const PrintOptions &options)
{
    m_options = options;
    m_loading = true;
    SamaComboBox->setCurrentText(options.SamaComboBox);
    CheckBoxPrintBarCode->setChecked(options.CheckBoxPrintBarCode);
    CustCodePrintCheckBox->setChecked(options.CustCodePrintCheckBox);
    AddOneLineCheckBox->setChecked(options.AddOneLineCheckBox);
    NameOneLineCheckBox->setChecked(options.NameOneLineCheckBox);
    CheckBoxAdd1WordWrap->setChecked(options.CheckBoxAdd1WordWrap);
    CheckBoxAdd2WordWrap->setChecked(options.CheckBoxAdd2WordWrap);
    CheckBoxName1WordWrap->setChecked(options.CheckBoxName1WordWrap);
    CheckBoxName2WordWrap->setChecked(options.CheckBoxName2WordWrap);
    CutMarkCheckBox->setChecked(options.CutMarkCheckBox);
    if (QAbstractButton *radio = SignPrintRadioGroup->button(options.SignPrintRadioGroup))
        radio->setChecked(true);
    m_loading = false;
    refreshPaper();
}

void TEnvelopeStyleSetForm::readOptionsFromControls()
{
    if (m_loading)
        return;
    m_options.SamaComboBox = SamaComboBox->currentText();
    m_options.CheckBoxPrintBarCode = CheckBoxPrintBarCode->isChecked();
    m_options.CustCodePrintCheckBox = CustCodePrintCheckBox->isChecked();
    m_options.AddOneLineCheckBox = AddOneLineCheckBox->isChecked();
    m_options.NameOneLineCheckBox = NameOneLineCheckBox->isChecked();
    m_options.CheckBoxAdd1WordWrap = CheckBoxAdd1WordWrap->isChecked();
    m_options.CheckBoxAdd2WordWrap = CheckBoxAdd2WordWrap->isChecked();
    m_options.CheckBoxName1WordWrap = CheckBoxName1WordWrap->isChecked();
    m_options.CheckBoxName2WordWrap = CheckBoxName2WordWrap->isChecked();
    m_options.CutMarkCheckBox = CutMarkCheckBox->isChecked();
    if (SignPrintRadioGroup->checkedId() >= 0)
        m_options.SignPrintRadioGroup = SignPrintRadioGroup->checkedId();
    refreshPaper();
}

PrintRunSettings TEnvelopeStyleSetForm::runSettings() const
{
    return {NumberOfCcuts->value(), PrintPos->value()};
}

QList<AddressRecord> TEnvelopeStyleSetForm::printRows() const
{
    return PrintRowsOf(*m_atena.CustDataPT);
}

ReportSetup TEnvelopeStyleSetForm::currentSetup() const
{
    ReportSetup setup;
    setup.style = m_rules.CurrentStyle();
    setup.fonts = LoadItemFonts(m_rules.CurrentFont(), setup.style.HoriVerti, {}).fonts;
    setup.options = m_options;
    if (m_options.content() != PrintContent::AddressOnly && m_atena.SignatureQ->isActive()
        && !m_atena.SignatureQ->isEmpty())
        setup.sender = CurrentSenderBlock(*m_atena.SignatureQ);
    return setup;
}

void TEnvelopeStyleSetForm::refreshPaper()
{
    if (m_loading || !m_atena.EnvelopeStyleQ->isActive())
        return;
    const EnvelopeStyleRecord style = m_rules.CurrentStyle();
    PrintRunSettings run = runSettings();
    LabelOptionState state = ActionIsLabelPrintOptinSet(style, m_options, run);
    {
        const QSignalBlocker blocker(CutMarkCheckBox);
        CutMarkCheckBox->setChecked(m_options.CutMarkCheckBox);
    }
    PrintPos->setMaximum(std::max(1, state.printPosMaximum));
    NumberOfCcuts->setValue(run.NumberOfCcuts);
    PrintPos->setValue(run.PrintPos);
    NumberOfCcuts->parentWidget()->setEnabled(state.countGroupEnabled);

    // The paper image shows the current print row on the first label.
    QList<AddressRecord> rows;
    const QList<AddressRecord> all = printRows();
    const int current = m_atena.CustDataPT->isActive() ? m_atena.CustDataPT->currentRow() : -1;
    if (current >= 0 && current < all.size())
        rows.append(all.at(current));
    else if (!all.isEmpty())
        rows.append(all.constFirst());
    if (m_atena.EnvelopeStyleQ->isEmpty()) {
        EnvPanel->setReport(ReportSetup{}, {});
        return;
    }
    EnvPanel->setReport(currentSetup(), rows);
}

void TEnvelopeStyleSetForm::ShowFor(bool senderOnly)
{
    if (PrepareShow(senderOnly))
        exec();
}

bool TEnvelopeStyleSetForm::PrepareShow(bool senderOnly)
{
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    if (styles.isActive())
        styles.close();
    styles.setSql(StyleListStatement(StyleListKind::AllStyles, GetLoginUserName()));
    if (const DataResult opened = styles.open(); !opened) {
        AppDialogs().error(opened.message);
        return false;
    }
    m_rules.AfterOpenAnalysis();
    if (!m_atena.EnvFontQ->isActive())
        m_atena.EnvFontQ->open();
    if (!m_atena.SignatureQ->isActive()) {
        m_atena.SignatureQ->setSql(m_atena.SignatureQText);
        m_atena.SignatureQ->open();
    }
    m_styleModel->setRecordSet(&styles);
    m_styleModel->setColumns({QStringLiteral("EnvelopeName"), QStringLiteral("PaperName"), QStringLiteral("ColCount"),
                              QStringLiteral("RowCount")});
    if (EnvStyleDBGrid->model() != m_styleModel) {
        EnvStyleDBGrid->setModel(m_styleModel);
        connect(EnvStyleDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &index) {
                    if (index.isValid() && m_atena.EnvelopeStyleQ->currentRow() != index.row())
                        m_atena.EnvelopeStyleQ->setCurrentRow(index.row());
                });
    }
    // The user's last options and style, then those remembered for the address file.
    const IniFile ini(IniFilePath());
    PrintOptions options = ReadPrintOptions(ini);
    const QString lastStyle = ini.readString(LastUseSection, LastStyleKey);
    const QString file = currentAddressFile ? currentAddressFile() : QString();
    if (!file.isEmpty())
        RestorePrintOptionsForFile(m_atena, file, lastStyle, options);
    else if (!lastStyle.isEmpty())
        styles.locate(QStringLiteral("EnvelopeName"), lastStyle);
    if (senderOnly)
        options.SignPrintRadioGroup = qint32(PrintContent::SenderOnly);
    if (styles.currentRow() >= 0)
        EnvStyleDBGrid->selectRow(styles.currentRow());
    setOptions(options);
    return true;
}

void TEnvelopeStyleSetForm::ActionPrintExecute()
{
    readOptionsFromControls();
    const ReportSetup setup = currentSetup();
    const auto preview = showPreview;
    m_lastPrint = ActionPrint(m_atena, m_options, runSettings(),
                              [this, setup, preview] { return preview && preview(setup, printRows(), this); },
                              AppDialogs());
    refreshPaper();
}

void TEnvelopeStyleSetForm::storeOptions()
{
    IniFile ini(IniFilePath());
    WritePrintOptions(ini, m_options);
    if (m_atena.EnvelopeStyleQ->isActive() && !m_atena.EnvelopeStyleQ->isEmpty())
        ini.writeString(LastUseSection, LastStyleKey, m_atena.EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString());
    const QString file = currentAddressFile ? currentAddressFile() : QString();
    if (file.isEmpty() || !m_atena.EnvelopeStyleQ->isActive())
        return;
    const QString signature = m_atena.SignatureQ->isActive() && !m_atena.SignatureQ->isEmpty()
        ? m_atena.SignatureQ->value(QStringLiteral("Title")).toString()
        : QString();
    StorePrintOptions(*m_atena.PrintOptionMemT, file, m_options,
                      m_atena.EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(), signature);
}

void TEnvelopeStyleSetForm::ActionCloseExecute()
{
    close();
}

void TEnvelopeStyleSetForm::closeEvent(QCloseEvent *event)
{
    readOptionsFromControls();
    storeOptions();
    TMasterFM0Form::closeEvent(event);
}
