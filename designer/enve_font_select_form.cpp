/*
 * Builds the font window: a tool bar of whole-style commands above a grid of six rows, each an
 * item button beside a sample label. Every command reads the designer's working copy through
 * m_host.fonts, changes a local copy, hands it back through m_host.setFonts and redraws the
 * samples. The window keeps no fonts of its own apart from the size each sample shows. A change
 * goes ahead only when editAllowed agrees, which may first put the style into edit. Choosing one
 * item's font also needs the designer window showing, and the mouse wheel over a sample changes
 * only that item's size.
 */
#include "designer/enve_font_select_form.h"

#include "common/dialogs.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Entry i captions the button of the item whose FontItem value is i, because the constructor
// indexes this array with size_t(item).
const std::array<QString, FontItemCount> ButtonCaptions = {
    QStringLiteral("郵便番号"),
    QStringLiteral("住所1行目"),
    QStringLiteral("住所2行目"),
    QStringLiteral("名前1行目"),
    QStringLiteral("名前2行目"),
    QStringLiteral("お客様ｺｰﾄﾞ"),
};
// Object names of the sample labels, indexed the same way as ButtonCaptions.
const std::array<QString, FontItemCount> SampleNames = {
    QStringLiteral("LabelPostCodeFont"),
    QStringLiteral("LabelAdd1Font"),
    QStringLiteral("LabelAdd2Font"),
    QStringLiteral("LabelName1Font"),
    QStringLiteral("LabelName2Font"),
    QStringLiteral("LabelCustCodeFont"),
};
constexpr int WheelStepAngle = 120; // one notch, in eighths of a degree

} // namespace

// The tag goes out with every wheelTurned signal, so that WheelOverSample can find the item again
// through FontItemOfSampleTag.
TFontSampleLabel::TFontSampleLabel(int tag, QWidget *parent)
    : QLabel(parent)
    , m_tag(tag)
{
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(40);
}

void TFontSampleLabel::wheelEvent(QWheelEvent *event)
{
    // The angle accumulates so that a high-resolution wheel sending small deltas still makes whole
    // steps: deltas of 40, 40 and 40 give 0, 0 and then 1 step. Integer division truncates toward
    // zero, so -100 stays pending, and a further -40 gives -1 step with -20 left over.
    m_remainder += event->angleDelta().y();
    const int steps = m_remainder / WheelStepAngle;
    m_remainder -= steps * WheelStepAngle;
    if (steps != 0)
        emit wheelTurned(m_tag, steps);
    // The event is accepted even when no step was made, so it does not pass on to the parent
    // widget.
    event->accept();
}

TEnveFontSelectForm::TEnveFontSelectForm(const FontWindowHost &host, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_host(host)
{
    setWindowTitle(QStringLiteral("フォントの指定"));
    setModal(false);
    // The default chooser converts the item font to a QFont for the dialog and back again. A QFont
    // carries no colour, so current.color is passed through unchanged.
    chooseFont = [this](const ItemFont &current) -> std::optional<ItemFont> {
        const std::optional<QFont> chosen = AppDialogs().chooseFont(ToQFont(current), windowTitle());
        if (!chosen)
            return std::nullopt;
        return ItemFontFromQFont(*chosen, current.color);
    };

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActionClose = ToolBar->addAction(QStringLiteral("閉じる(&Z)"));
    ActionOneFont = ToolBar->addAction(QStringLiteral("住所・名前一括指定(&X)"));
    ActionDefaultFonts = ToolBar->addAction(QStringLiteral("ラベルデフォルトセット(&Y)"));
    ActionSizeUp = ToolBar->addAction(QStringLiteral("サイズUp(&U)"));
    ActionSizeDown = ToolBar->addAction(QStringLiteral("サイズDown(&D)"));
    connect(ActionClose, &QAction::triggered, this, &TEnveFontSelectForm::ActionCloseExecute);
    connect(ActionOneFont, &QAction::triggered, this, &TEnveFontSelectForm::ActionOneFontExecute);
    connect(ActionDefaultFonts, &QAction::triggered, this, &TEnveFontSelectForm::ActionDefaultFontsExecute);
    connect(ActionSizeUp, &QAction::triggered, this, &TEnveFontSelectForm::ActionSizeUpExecute);
    connect(ActionSizeDown, &QAction::triggered, this, &TEnveFontSelectForm::ActionSizeDownExecute);

    auto *grid = new QGridLayout;
    for (FontItem item : AllFontItems) {
        const size_t i = size_t(item);
        auto *button = new QPushButton(ButtonCaptions[i], this);
        connect(button, &QPushButton::clicked, this, [this, item] { ActionChooseItemFont(item); });
        // SampleTagOf and FontItemOfSampleTag map the item to its tag and back; the wheel handler
        // relies on that pairing.
        auto *sample = new TFontSampleLabel(SampleTagOf(item), this);
        sample->setObjectName(SampleNames[i]);
        connect(sample, &TFontSampleLabel::wheelTurned, this, &TEnveFontSelectForm::WheelOverSample);
        ItemButtons[i] = button;
        Samples[i] = sample;
        grid->addWidget(button, int(i), 0);
        grid->addWidget(sample, int(i), 1);
    }
    grid->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(ToolBar);
    layout->addLayout(grid);
    // Wide enough for every command of the tool bar, サイズUp and サイズDown included.
    setMinimumWidth(ToolBar->sizeHint().width() + layout->contentsMargins().left() + layout->contentsMargins().right());
    // The width is at least 480 and never less than the minimum set just above.
    resize(std::max(480, minimumWidth()), 380);
    // The samples are filled now and again in each showEvent, because the designer's fonts may
    // change while the window is hidden.
    ActionEnvFontLabelSet();
}

TEnveFontSelectForm::~TEnveFontSelectForm() = default;

void TEnveFontSelectForm::showEvent(QShowEvent *event)
{
    // The samples are refreshed before the base class shows the window, so the window appears with
    // the current fonts.
    ActionEnvFontLabelSet();
    TMasterFM0Form::showEvent(event);
}

void TEnveFontSelectForm::showSample(FontItem item, const ItemFont &font)
{
    // SampleFont gives the upright form. The size stored in the "itemFont" property is what
    // WheelOverSample adds its steps to, so the wheel works from the shown size even without the
    // designer.
    const ItemFont upright = SampleFont(font);
    TFontSampleLabel *label = sample(item);
    label->setFont(ToQFont(upright));
    label->setText(SampleCaption(upright));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, upright.color);
    label->setPalette(palette);
    label->setProperty("itemFont", QVariant::fromValue(upright.size));
}

void TEnveFontSelectForm::ActionEnvFontLabelSet()
{
    if (!m_host.fonts)
        return;
    const ItemFonts fonts = m_host.fonts();
    for (FontItem item : AllFontItems)
        showSample(item, FontOf(fonts, item));
}

void TEnveFontSelectForm::ActionCloseExecute()
{
    close();
}

bool TEnveFontSelectForm::editAllowed()
{
    // With no editWhenBrowsing hook, edits are always allowed. Otherwise the hook decides, and it
    // may put a browsing style into edit as a side effect.
    return !m_host.editWhenBrowsing || m_host.editWhenBrowsing();
}

bool TEnveFontSelectForm::designerShowing() const
{
    // With no designerShowing hook this is false, so the six item buttons do nothing.
    return m_host.designerShowing && m_host.designerShowing();
}

void TEnveFontSelectForm::ActionChooseItemFont(FontItem item)
{
    if (!designerShowing() || !chooseFont)
        return;
    ItemFonts fonts = m_host.fonts();
    const std::optional<ItemFont> chosen = chooseFont(FontOf(fonts, item));
    // Cancelling the dialog leaves both the fonts and the style untouched.
    if (!chosen)
        return;
    // A style the user may not change keeps its fonts.
    if (!editAllowed())
        return;
    // ChosenItemFont merges the chosen font into the item's current one for the style's writing
    // direction, taken from horiVerti.
    FontOf(fonts, item) = ChosenItemFont(FontOf(fonts, item), *chosen, m_host.horiVerti());
    m_host.setFonts(fonts);
    showSample(item, FontOf(fonts, item));
}

void TEnveFontSelectForm::ActionOneFontExecute()
{
    if (!chooseFont)
        return;
    ItemFonts fonts = m_host.fonts();
    // The dialog opens on the first address line's font, and the result then goes to several lines
    // at once.
    const std::optional<ItemFont> chosen = chooseFont(FontOf(fonts, FontItem::Add1));
    // The fonts are part of the style: changing them is an edit of it, so "登録" can store them.
    if (!chosen || !editAllowed())
        return;
    ApplyOneFontToLines(fonts, *chosen, m_host.horiVerti());
    m_host.setFonts(fonts);
    // Every sample is redrawn, not just one, because several items changed.
    ActionEnvFontLabelSet();
}

void TEnveFontSelectForm::ActionDefaultFontsExecute()
{
    if (!editAllowed())
        return;
    ItemFonts fonts = m_host.fonts();
    // The default fonts depend on the current style, which is read through the host.
    ApplyDefaultFonts(fonts, m_host.currentStyle());
    m_host.setFonts(fonts);
    ActionEnvFontLabelSet();
}

void TEnveFontSelectForm::stepSizes(int delta)
{
    // This is shared by サイズUp (+1) and サイズDown (-1), and it changes every item's size through
    // StepFontSizes.
    if (!editAllowed())
        return;
    ItemFonts fonts = m_host.fonts();
    StepFontSizes(fonts, delta);
    m_host.setFonts(fonts);
    ActionEnvFontLabelSet();
}

void TEnveFontSelectForm::ActionSizeUpExecute()
{
    stepSizes(1);
}

void TEnveFontSelectForm::ActionSizeDownExecute()
{
    stepSizes(-1);
}

void TEnveFontSelectForm::WheelOverSample(int tag, int steps)
{
    const std::optional<FontItem> item = FontItemOfSampleTag(tag);
    // An unknown tag or a zero step is ignored.
    if (!item || steps == 0)
        return;
    // The new size is the shown size plus the steps: a sample at 12 turned two notches up becomes
    // 14.
    const int sampleSize = sample(*item)->property("itemFont").toInt() + steps;
    if (designerShowing()) {
        if (!editAllowed())
            return;
        ItemFonts fonts = m_host.fonts();
        FontOf(fonts, *item).size = sampleSize;
        m_host.setFonts(fonts);
        showSample(*item, FontOf(fonts, *item));
        return;
    }
    // Without the designer only the sample changes.
    ItemFont font = m_host.fonts ? FontOf(m_host.fonts(), *item) : ItemFont {};
    // The font comes from the working copy when there is one, and is otherwise a default ItemFont.
    // Nothing goes back through setFonts, so the next ActionEnvFontLabelSet replaces this size.
    font.size = sampleSize;
    showSample(*item, font);
}
