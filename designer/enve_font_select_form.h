#pragma once
// "フォントの指定": the fonts of the six text items of the style shown in the designer, one item
// at a time, one font for all lines, the default fonts, and size steps. The window works on the
// designer's working copy of the fonts through FontWindowHost.

#include "style/style_fonts.h"
#include "widgets/master_fm0_form.h"

#include <QLabel>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QPushButton;
class QToolBar;

// What the font window needs from the designer.
struct FontWindowHost
{
    // The working copy of the items' fonts, and storing a changed one (the designer redraws).
    std::function<ItemFonts()> fonts;
    std::function<void(const ItemFonts &)> setFonts;
    // HoriVerti of the current style (1 vertical writing).
    std::function<qint32()> horiVerti;
    // Whether the designer window is showing; one item's font is chosen only then.
    std::function<bool()> designerShowing;
    // Puts the style into edit when it is browsing; false when that was refused (a Fixed
    // style of somebody else: the user has been told).
    std::function<bool()> editWhenBrowsing;
    // The current style, for the default fonts (label sheet or single piece, label height).
    std::function<EnvelopeStyleRecord()> currentStyle;
};

// A sample of one item's font; the mouse wheel over it changes that item's size.
class TFontSampleLabel : public QLabel
{
    Q_OBJECT
public:
    TFontSampleLabel(int tag, QWidget *parent = nullptr);
    int tag() const { return m_tag; }

signals:
    void wheelTurned(int tag, int steps);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_tag;
    int m_remainder = 0; // wheel angle not yet worth a step (high-resolution wheels)
};

class TEnveFontSelectForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    explicit TEnveFontSelectForm(const FontWindowHost &host, QWidget *parent = nullptr);
    ~TEnveFontSelectForm() override;

    // The font selection dialog, opened with an item's current font; nothing when the user
    // cancels. By default the program's font dialog (AppDialogs), keeping the colour.
    std::function<std::optional<ItemFont>(const ItemFont &current)> chooseFont;

    // ActionEnvFontLabelSet: every sample takes its item's font upright, captioned
    // name + " " + size. Run on show and after every change; the designer runs it when the
    // current style changes while this window is open.
    void ActionEnvFontLabelSet();

    void ActionCloseExecute(); // "閉じる"
    void ActionOneFontExecute(); // "住所・名前一括指定"
    void ActionDefaultFontsExecute(); // "ラベルデフォルトセット"
    void ActionSizeUpExecute(); // "サイズUp"
    void ActionSizeDownExecute(); // "サイズDown"
    void ActionChooseItemFont(FontItem item); // the six item buttons
    // The mouse wheel over a sample (tag 101…106): steps points larger (negative: smaller).
    void WheelOverSample(int tag, int steps);

    QToolBar *ToolBar = nullptr;
    QAction *ActionClose = nullptr;
    QAction *ActionOneFont = nullptr;
    QAction *ActionDefaultFonts = nullptr;
    QAction *ActionSizeUp = nullptr;
    QAction *ActionSizeDown = nullptr;
    std::array<QPushButton *, FontItemCount> ItemButtons {};
    // LabelPostCodeFont, LabelAdd1Font, LabelAdd2Font, LabelName1Font, LabelName2Font, LabelCustCodeFont
    std::array<TFontSampleLabel *, FontItemCount> Samples {};
    TFontSampleLabel *sample(FontItem item) const { return Samples[size_t(item)]; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSample(FontItem item, const ItemFont &font);
    void stepSizes(int delta);
    bool editAllowed();
    bool designerShowing() const;

    FontWindowHost m_host;
};
