/*
 * Edits the program's six colours and the roundness factor of a sender block's frame. Each colour
 * panel is a QLabel whose background shows the matching ColorSettings member; panelMember maps a
 * panel to that member. A click on a panel stores the chosen colour in AppColors' current settings
 * without applying it. Applying happens through ActionColorSet, the reset action or closing with
 * settings. Every way of closing runs done, which writes the current colours to the ini file. The
 * roundness value is handed to AppColors only by ActionClose.
 */
#include "app/option_set_form.h"

#include "common/app_paths.h"
#include "common/color_settings.h"
#include "common/dialogs.h"
#include "common/ini_file.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shows the value in its shortest decimal form (0.4, 0.45, 1, 0); steps land on whole hundredths
// so that repeated steps collect no binary rounding noise.
constexpr int RoundFieldButtonRoomPx = 48; // the step buttons and the frame

// Keeps whole hundredths in the field, so steps of 0.05 never show values such as
// 0.30000000000000004.
class RoundFactorSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    QString textFromValue(double value) const override
    {
        return locale().toString(rounded(value), 'g', QLocale::FloatingPointShortest);
    }

    // Each step is rounded after adding, so an error left by one step does not grow over later
    // steps.
    void stepBy(int steps) override { setValue(rounded(value() + steps * singleStep())); }

private:
    // With decimals() at 2 the scale is 100: a sum of 0.15 + 0.05 that comes out slightly above
    // 0.2 becomes round(20.000…)/100 = 0.2.
    double rounded(double value) const
    {
        const double scale = std::pow(10.0, decimals());
        return std::round(value * scale) / scale;
    }
};

// Which current colour a panel shows.
QColor ColorSettings::*panelMember(const TOptionSetForm *form, const QLabel *panel)
{
    if (panel == form->PanelPaperColor)
        return &ColorSettings::PaperColor;
    if (panel == form->PanelEditColor)
        return &ColorSettings::EditColor;
    if (panel == form->PanelFixedColor)
        return &ColorSettings::FixedColor;
    if (panel == form->Panel24TimeUsed)
        return &ColorSettings::Used24TimeColor;
    if (panel == form->Panel10DaysUsed)
        return &ColorSettings::Used10DaysColor;
    // Any other label falls through to the 30-day colour, so Panel30DaysUsed needs no test of its
    // own.
    return &ColorSettings::Used30DaysColor;
}

} // namespace

TOptionSetForm::TOptionSetForm(QWidget *parent)
    : TMasterFM0Form(parent)
{
    setObjectName(QStringLiteral("OptionSetForm"));
    setWindowTitle(QStringLiteral("設定"));
    setEscapeCloses(true); // a settings window closes like any other; closing writes the colours

    ActionClose = new QAction(QStringLiteral("設定して閉じる(&Z)"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionColorSet = new QAction(QStringLiteral("色のセット(&Y)"), this);
    ActionColorSet->setObjectName(QStringLiteral("ActionColorSet"));
    Action1 = new QAction(QStringLiteral("規定値に戻す(&X)"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    connect(ActionClose, &QAction::triggered, this, &TOptionSetForm::closeWithSettings);
    connect(ActionColorSet, &QAction::triggered, &AppColors::instance(), &AppColors::apply);
    connect(Action1, &QAction::triggered, this, &TOptionSetForm::resetToDefaults);

    auto *menuBar = new QMenuBar(this);
    menuBar->addAction(ActionClose);
    menuBar->addAction(ActionColorSet);
    menuBar->addAction(Action1);

    auto *colorGroup = new QGroupBox(QStringLiteral("色指定"), this);
    auto *colorLayout = new QGridLayout(colorGroup);
    const auto makePanel = [&](QLabel *&panel, const char *name, const QString &caption, int row, int column) {
        panel = new QLabel(caption, colorGroup);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setMinimumSize(150, 40);
        panel->setAutoFillBackground(true);
        panel->setCursor(Qt::PointingHandCursor);
        // The form filters the panels' events, so eventFilter turns a left click on a panel into
        // chooseColor.
        panel->installEventFilter(this);
        colorLayout->addWidget(panel, row, column);
    };
    makePanel(PanelPaperColor, "PanelPaperColor", QStringLiteral("用紙背景色"), 0, 0);
    makePanel(PanelEditColor, "PanelEditColor", QStringLiteral("編集・追加状態"), 1, 0);
    makePanel(PanelFixedColor, "PanelFixedColor", QStringLiteral("Fixed(編集不可)"), 2, 0);
    makePanel(Panel24TimeUsed, "Panel24TimeUsed", QStringLiteral("24時間以内に印刷"), 0, 1);
    makePanel(Panel10DaysUsed, "Panel10DaysUsed", QStringLiteral("10日以内に印刷"), 1, 1);
    makePanel(Panel30DaysUsed, "Panel30DaysUsed", QStringLiteral("30日以内に印刷"), 2, 1);

    auto *roundGroup = new QGroupBox(QStringLiteral("署名 枠角の丸み"), this);
    auto *roundLayout = new QHBoxLayout(roundGroup);
    EditSignRoundFacter = new RoundFactorSpinBox(roundGroup);
    EditSignRoundFacter->setObjectName(QStringLiteral("EditSignRoundFacter"));
    // A fixed "." keeps the field's text the same on every system.
    EditSignRoundFacter->setLocale(QLocale::c());
    EditSignRoundFacter->setDecimals(2);
    EditSignRoundFacter->setRange(0.0, 1.0);
    EditSignRoundFacter->setSingleStep(0.05);
    // Only the default is set here; the field does not read the stored factor.
    EditSignRoundFacter->setValue(DefaultSignRoundFactor);
    // Room for a value such as "0.05" beside the step buttons.
    EditSignRoundFacter->setMinimumWidth(
        EditSignRoundFacter->fontMetrics().horizontalAdvance(QStringLiteral("0.000")) + RoundFieldButtonRoomPx);
    roundLayout->addWidget(EditSignRoundFacter);
    roundLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(colorGroup);
    layout->addWidget(roundGroup);

    // The ini colours become AppColors' current values before the panels are painted from them.
    AppColors::instance().load(IniFile(IniFilePath()));
    paintPanels();
}

void TOptionSetForm::showEvent(QShowEvent *event)
{
    // The panels are painted again on each showing, so they show AppColors' current values at that
    // moment.
    paintPanels();
    TMasterFM0Form::showEvent(event);
}

bool TOptionSetForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left release counts. A release outside the panel's rectangle, for example after
    // dragging off it, opens no dialog and goes to the base class.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Only the colour panels carry this filter.
        if (auto *panel = qobject_cast<QLabel *>(watched);
            panel && panel->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            chooseColor(panel);
            return true;
        }
    }
    return TMasterFM0Form::eventFilter(watched, event);
}

void TOptionSetForm::chooseColor(QLabel *panel)
{
    // The work is done on a copy of the current settings: one member is replaced and the whole set
    // is stored back.
    const auto member = panelMember(this, panel);
    ColorSettings settings = AppColors::instance().current();
    const std::optional<QColor> chosen = AppDialogs().chooseColor(settings.*member, panel->text());
    // A cancelled dialog or an invalid colour leaves the settings unchanged.
    if (!chosen || !chosen->isValid())
        return;
    // The designer keeps its colours until the user applies them.
    settings.*member = chosen->toRgb();
    AppColors::instance().setCurrent(settings);
    paintPanels();
}

void TOptionSetForm::paintPanels()
{
    for (QLabel *panel :
        {PanelPaperColor, PanelEditColor, PanelFixedColor, Panel24TimeUsed, Panel10DaysUsed, Panel30DaysUsed}) {
        QPalette palette = panel->palette();
        // Each panel's Window colour is the member that panelMember picks for it;
        // autoFillBackground, set in the constructor, makes it visible.
        palette.setColor(QPalette::Window, AppColors::instance().current().*panelMember(this, panel));
        panel->setPalette(palette);
    }
}

void TOptionSetForm::closeWithSettings()
{
    // The colours are applied before the factor is taken over; accept then leads to done, which
    // writes the colours.
    AppColors::instance().apply();
    // The spin box only ever holds a number in range; a half-typed text is read as far as it goes.
    EditSignRoundFacter->interpretText();
    AppColors::instance().setSignRoundFactor(EditSignRoundFacter->value());
    accept();
}

void TOptionSetForm::resetToDefaults()
{
    // A default-constructed ColorSettings holds the default colours. Unlike a panel click, it is
    // applied at once.
    AppColors::instance().setCurrent(ColorSettings {});
    paintPanels();
    AppColors::instance().apply();
    // The default factor is only put into the field; it reaches AppColors only when the window is
    // closed through ActionClose.
    EditSignRoundFacter->setValue(DefaultSignRoundFactor);
}

void TOptionSetForm::done(int result)
{
    // The colours are written on every close, including Escape and reject, not just through
    // ActionClose.
    IniFile ini(IniFilePath());
    WriteColorSettings(ini, AppColors::instance().current());
    TMasterFM0Form::done(result);
}
