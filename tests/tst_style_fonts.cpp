/*
 * Checks the font and paper rules of an envelope style. ItemFonts holds one ItemFont (name, size,
 * style flags, colour, orientation) per FontItem. The tests load these from an EnvFontRecord row
 * and write them back, and switch them between horizontal and vertical writing, where a leading
 * "@" on the name marks a vertical font. They also apply bulk edits such as one font for all
 * lines, defaults by paper size and size steps. The last group matches paper sizes to a style,
 * works out the change a chosen paper makes, and places the seven zip-code digits in pixels.
 */
#include "style/paper_rules.h"
#include "style/style_fonts.h"

#include <QSet>
#include <QTest>
namespace {

const QString Mincho = QStringLiteral("ＭＳ Ｐ明朝");

// Builds an ItemFont in field order; the defaults give a plain, black, horizontal font of 14
// points.
ItemFont font(const QString &name, int size = 14, FontStyles style = {}, QColor color = Qt::black, int orientation = 0)
{
    return {name, size, style, color, orientation};
}

// Zip "Arial", the other five ＭＳ Ｐ明朝, as a horizontal style shows them.
ItemFonts horizontalFonts()
{
    ItemFonts fonts;
    for (FontItem item : AllFontItems)
        FontOf(fonts, item) = font(item == FontItem::PostCode ? QStringLiteral("Arial") : Mincho);
    return fonts;
}

// A stored row holding the forms the loader must read: style numbers 0, 1, 6 and 8, and colour
// texts that are a name, empty, a "$" value, or a name padded with trailing spaces; the custcode's
// orientation of 900 shows that stored orientations are not used on load.
EnvFontRecord storedRow()
{
    EnvFontRecord row;
    row.ID = 7;
    row.EnvID = 3;
    row[FontItem::PostCode] = {QStringLiteral("Arial"), 12, 0, QStringLiteral("clBlack"), 0};
    row[FontItem::Add1] = {QStringLiteral("@ＭＳ 明朝"), 15, 1, QString(), 0};
    row[FontItem::Add2] = {Mincho, 16, 6, QStringLiteral("$000000FF"), 0};
    row[FontItem::Name1] = {Mincho, 18, 0, QStringLiteral("clRed               "), 0};
    row[FontItem::Name2] = {Mincho, 17, 8, QStringLiteral("clNavy"), 0};
    row[FontItem::Custcode] = {QStringLiteral("IPAGothic"), 10, 0, QStringLiteral("clBlack"), 900};
    return row;
}

// A 210 wide sheet with the given total height and label layout.
EnvelopeStyleRecord labelSheet(double height, int columns, int rows)
{
    EnvelopeStyleRecord style;
    style.EnveloWidth = 210;
    style.EnveloHeight = height;
    style.ColCount = columns;
    style.RowCount = rows;
    return style;
}

} // namespace

// The slots fall into three groups: font names with row loading and writing, bulk font edits, and
// paper choice with zip placement; QtTest runs them in the order they are declared.
class TestStyleFonts : public QObject
{
    Q_OBJECT

private slots:
    void fontNames_data();
    void fontNames();
    void drawingFont();

    void writingDirection();
    void loadFromRow_data();
    void loadFromRow();
    void loadWithUnreadableColour();
    void loadWithoutRow();
    void writeFonts();

    void chosenItemFont();
    void oneFontForLines_data();
    void oneFontForLines();
    void defaultFonts_data();
    void defaultFonts();
    void sizeSteps();
    void samples();

    void paperRowForStyle_data();
    void paperRowForStyle();
    void choosePaper_data();
    void choosePaper();
    void newStyleNameForPaper();
    void zipDigitPlacement_data();
    void zipDigitPlacement();
};

void TestStyleFonts::fontNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("asVertical");
    QTest::addColumn<QString>("asHorizontal");

    // VerticalFontName adds one "@" only when the name has none at the front, HorizontalFontName
    // removes one leading "@" and no more, and a "@" anywhere else never makes a name vertical.
    QTest::newRow("plain") << Mincho << false << QStringLiteral("@ＭＳ Ｐ明朝") << Mincho;
    QTest::newRow("vertical") << QStringLiteral("@ＭＳ Ｐ明朝") << true << QStringLiteral("@ＭＳ Ｐ明朝") << Mincho;
    QTest::newRow("only one mark is removed")
        << QStringLiteral("@@Arial") << true << QStringLiteral("@@Arial") << QStringLiteral("@Arial");
    QTest::newRow("mark elsewhere") << QStringLiteral("Arial@") << false << QStringLiteral("@Arial@")
                                    << QStringLiteral("Arial@");
}

void TestStyleFonts::fontNames()
{
    QFETCH(QString, name);
    QTEST(IsVerticalFontName(name), "vertical");
    QTEST(VerticalFontName(name), "asVertical");
    QTEST(HorizontalFontName(name), "asHorizontal");
}

void TestStyleFonts::drawingFont()
{
    // ToQFont drops the leading "@" for the family and turns the style flags into QFont's bold and
    // underline.
    const QFont bold = ToQFont(font(QStringLiteral("@ＭＳ 明朝"), 15, FontStyle::Bold | FontStyle::Underline));
    QCOMPARE(bold.family(), QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(bold.pointSize(), 15);
    QVERIFY(bold.bold() && bold.underline() && !bold.italic());
    // Sizes below one point stay in the data; the drawing font cannot go below 1.
    QCOMPARE(ToQFont(font(QStringLiteral("Arial"), -3)).pointSize(), 1);

    QFont chosen(QStringLiteral("IPAMincho"));
    chosen.setPointSize(11);
    chosen.setItalic(true);
    // ItemFontFromQFont takes family, point size and italic from the QFont and the colour as
    // given, and leaves the orientation at 0.
    QCOMPARE(ItemFontFromQFont(chosen, Qt::blue), font(QStringLiteral("IPAMincho"), 11, FontStyle::Italic, Qt::blue));
}

void TestStyleFonts::writingDirection()
{
    ItemFonts fonts = horizontalFonts();
    // Direction 1 returns 90, the barcode angle that loading gives for vertical styles, and gives
    // the five line items the "@" name and VerticalOrientation.
    QCOMPARE(ApplyWritingDirection(fonts, 1), 90);
    for (FontItem item : {FontItem::Add1, FontItem::Add2, FontItem::Name1, FontItem::Name2, FontItem::Custcode}) {
        QCOMPARE(FontOf(fonts, item).name, QStringLiteral("@ＭＳ Ｐ明朝"));
        QCOMPARE(FontOf(fonts, item).orientation, VerticalOrientation);
    }
    // The zip code keeps its font and orientation when the direction is switched.
    QCOMPARE(FontOf(fonts, FontItem::PostCode), font(QStringLiteral("Arial")));
    QCOMPARE(AddressLineColumn(1, 1), QStringLiteral("Add1Kanji"));
    QCOMPARE(AddressLineColumn(2, 1), QStringLiteral("Add2Kanji"));

    // Switching back to 0 returns 0 and undoes the change exactly, so the fonts equal the
    // horizontal set again.
    QCOMPARE(ApplyWritingDirection(fonts, 0), 0);
    QCOMPARE(fonts, horizontalFonts());
    QCOMPARE(AddressLineColumn(1, 0), QStringLiteral("Add1"));
    QCOMPARE(AddressLineColumn(2, 0), QStringLiteral("Add2"));
}

void TestStyleFonts::loadFromRow_data()
{
    QTest::addColumn<int>("horiVerti");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("barcodeAngle");

    QTest::newRow("horizontal") << 0 << 0 << 0;
    // Direction 1 turns every item to 2700 and gives a barcode angle of 90; direction 0 leaves
    // both at 0.
    QTest::newRow("vertical") << 1 << 2700 << 90;
}

void TestStyleFonts::loadFromRow()
{
    QFETCH(int, horiVerti);
    QFETCH(int, orientation);
    const LoadedFonts loaded = LoadItemFonts(storedRow(), horiVerti, horizontalFonts());
    QVERIFY(loaded.errors.isEmpty());
    QTEST(loaded.barcodeAngle, "barcodeAngle");

    // Names as stored (the "@" is not added or removed by loading); every item, the zip code
    // included, turned by the style's direction; the stored orientation is not read.
    const ItemFonts expected = {
        font(QStringLiteral("Arial"), 12, {}, Qt::black, orientation),
        font(QStringLiteral("@ＭＳ 明朝"), 15, FontStyle::Bold, Qt::black, orientation),
        font(Mincho, 16, FontStyle::Italic | FontStyle::Underline, Qt::red, orientation),
        font(Mincho, 18, {}, Qt::red, orientation),
        font(Mincho, 17, FontStyle::StrikeOut, QColor(0, 0, 128), orientation),
        font(QStringLiteral("IPAGothic"), 10, {}, Qt::black, orientation),
    };
    // Style numbers load as flags, so 1 is bold, 6 is italic with underline and 8 is strike-out.
    // Empty and "clBlack" are black, and the padded "clRed" is read as red despite its spaces.
    // "$000000FF" is expected as red and "clNavy" as (0, 0, 128).
    for (FontItem item : AllFontItems)
        QCOMPARE(FontOf(loaded.fonts, item), FontOf(expected, item));
}

void TestStyleFonts::loadWithUnreadableColour()
{
    EnvFontRecord row = storedRow();
    row[FontItem::Name1].Color = QStringLiteral("clMauve");
    ItemFonts current = horizontalFonts();
    FontOf(current, FontItem::Name1).color = Qt::darkGreen;

    // The unreadable colour adds one error that quotes the value, and loading goes on for every
    // other field and item.
    const LoadedFonts loaded = LoadItemFonts(row, 0, current);
    QCOMPARE(loaded.errors, QStringList {QStringLiteral("'clMauve' は色の値として読み取れません")});
    // The item keeps its colour; everything else of it and of the other items is loaded.
    QCOMPARE(FontOf(loaded.fonts, FontItem::Name1), font(Mincho, 18, {}, Qt::darkGreen));
    QCOMPARE(FontOf(loaded.fonts, FontItem::Name2).size, 17);
}

void TestStyleFonts::loadWithoutRow()
{
    ItemFonts current = horizontalFonts();
    for (ItemFont &f : current) {
        f = font(QStringLiteral("Other"), 30, FontStyle::Bold, Qt::blue);
    }
    // Without a row, defaults are taken: Arial 13 for the zip code and ＭＳ Ｐ明朝 14, with no "@" even
    // in vertical, for the rest. Each item has no style and keeps the colour it already had, and
    // all items get the vertical orientation and barcode angle.
    const LoadedFonts loaded = LoadItemFonts(std::nullopt, 1, current);
    QCOMPARE(FontOf(loaded.fonts, FontItem::PostCode), font(QStringLiteral("Arial"), 13, {}, Qt::blue, 2700));
    for (FontItem item : {FontItem::Add1, FontItem::Add2, FontItem::Name1, FontItem::Name2, FontItem::Custcode})
        QCOMPARE(FontOf(loaded.fonts, item), font(Mincho, 14, {}, Qt::blue, 2700));
    QCOMPARE(loaded.barcodeAngle, 90);

    // Registered as shown: the zip code's row holds 13.
    const EnvFontRecord written = WriteItemFonts(loaded.fonts, 42, std::nullopt);
    // With no row to build on, the ID is 0, the style ID is the one passed, and blue is written by
    // its name.
    QCOMPARE(written.ID, 0);
    QCOMPARE(written.EnvID, 42);
    QCOMPARE(written[FontItem::PostCode].Size, 13);
    QCOMPARE(written[FontItem::Add1].Color, QStringLiteral("clBlue"));
}

void TestStyleFonts::writeFonts()
{
    const EnvFontRecord row = storedRow();
    const LoadedFonts loaded = LoadItemFonts(row, 1, horizontalFonts());
    EnvFontRecord written = WriteItemFonts(loaded.fonts, row.EnvID, row);

    // Everything but the colour texts comes back as stored: the ID, the "@" names and the
    // orientation columns, which are never written.
    QCOMPARE(written.ID, 7);
    QCOMPARE(written[FontItem::Custcode].Orientation, 900);
    QCOMPARE(written[FontItem::Add1].Name, QStringLiteral("@ＭＳ 明朝"));
    QCOMPARE(written[FontItem::Add2].Style, quint8(6));
    QCOMPARE(written[FontItem::Add1].Color, QStringLiteral("clBlack")); // an empty text was clBlack
    // The "$" red and the padded red text both come back as the plain name.
    QCOMPARE(written[FontItem::Add2].Color, QStringLiteral("clRed"));
    QCOMPARE(written[FontItem::Name1].Color, QStringLiteral("clRed"));

    // A colour without a name is written so that it reads back the same, within the column.
    ItemFonts fonts = loaded.fonts;
    FontOf(fonts, FontItem::Name2).color = QColor(0x12, 0x34, 0x56);
    written = WriteItemFonts(fonts, 3, row);
    QVERIFY(written[FontItem::Name2].Color.size() <= 20);
    // Reading the written row with the same direction and fonts gives identical ItemFonts, so the
    // colour survived the text form.
    QCOMPARE(LoadItemFonts(written, 1, fonts).fonts, fonts);
}

void TestStyleFonts::chosenItemFont()
{
    const ItemFont current = font(QStringLiteral("@ＭＳ Ｐ明朝"), 14, {}, Qt::black, 2700);
    const ItemFont chosen = font(QStringLiteral("IPAMincho"), 20, FontStyle::Italic, Qt::red);
    // In vertical writing the chosen name gets the "@" and the current orientation 2700 is kept;
    // size, style and colour come from the chosen font.
    QCOMPARE(
        ChosenItemFont(current, chosen, 1), font(QStringLiteral("@IPAMincho"), 20, FontStyle::Italic, Qt::red, 2700));
    // Horizontal writing returns the chosen font unchanged, its orientation 0 included.
    QCOMPARE(ChosenItemFont(font(Mincho), chosen, 0), chosen);
}

void TestStyleFonts::oneFontForLines_data()
{
    QTest::addColumn<int>("horiVerti");
    QTest::addColumn<ItemFont>("chosen");
    QTest::addColumn<QString>("lineName");
    QTest::addColumn<QString>("custcodeName");
    QTest::addColumn<FontStyles>("style");

    const FontStyles italic = FontStyle::Italic;
    // Each row gives the direction, the font picked, the name the four address and name lines
    // should get, the custcode's name, and the style all five should end with, starting from an
    // italic style.
    QTest::newRow("vertical gets the mark on the lines")
        << 1 << font(QStringLiteral("ＭＳ 明朝"), 16) << QStringLiteral("@ＭＳ 明朝") << QStringLiteral("ＭＳ 明朝")
        << italic;
    QTest::newRow("vertical with a marked name")
        << 1 << font(QStringLiteral("@ＭＳ 明朝"), 16) << QStringLiteral("@ＭＳ 明朝") << QStringLiteral("@ＭＳ 明朝")
        << italic;
    QTest::newRow("horizontal") << 0 << font(QStringLiteral("ＭＳ 明朝"), 16) << QStringLiteral("ＭＳ 明朝")
                                << QStringLiteral("ＭＳ 明朝") << italic;
    // A chosen font without bold leaves the old italic, while a bold one sets Bold alone and drops
    // the chosen underline.
    QTest::newRow("bold replaces the style")
        << 0 << font(QStringLiteral("ＭＳ 明朝"), 16, FontStyle::Bold | FontStyle::Underline)
        << QStringLiteral("ＭＳ 明朝") << QStringLiteral("ＭＳ 明朝") << FontStyles(FontStyle::Bold);
}

void TestStyleFonts::oneFontForLines()
{
    QFETCH(int, horiVerti);
    QFETCH(ItemFont, chosen);
    QFETCH(QString, lineName);
    QFETCH(QString, custcodeName);
    QFETCH(FontStyles, style);

    ItemFonts fonts;
    for (ItemFont &f : fonts)
        f = font(QStringLiteral("Old"), 9, FontStyle::Italic, Qt::green, horiVerti == 1 ? 2700 : 0);
    const ItemFont zip = FontOf(fonts, FontItem::PostCode);
    // Set after fetching so the checks can show that the chosen colour is not applied and every
    // line keeps the old green.
    chosen.color = Qt::red;
    ApplyOneFontToLines(fonts, chosen, horiVerti);

    QCOMPARE(FontOf(fonts, FontItem::PostCode), zip);
    for (FontItem item : {FontItem::Add1, FontItem::Add2, FontItem::Name1, FontItem::Name2, FontItem::Custcode}) {
        const ItemFont &f = FontOf(fonts, item);
        // Only the four lines get the vertical "@"; the custcode keeps the name as picked.
        QCOMPARE(f.name, item == FontItem::Custcode ? custcodeName : lineName);
        QCOMPARE(f.size, 16);
        QCOMPARE(f.style, style);
        QCOMPARE(f.color, QColor(Qt::green));
    }
}

void TestStyleFonts::defaultFonts_data()
{
    QTest::addColumn<EnvelopeStyleRecord>("style");
    QTest::addColumn<int>("zipSize");
    QTest::addColumn<int>("lineSize");

    // On two-column sheets, a label 38.1 or 40 high gets 11 for both sizes and 42.3 gets 12; the
    // 240 high sheet holds six rows, so its labels are 40 high. A single piece gets 14 and 12
    // whatever its height, even the low 30.
    QTest::newRow("label 38.1 mm high") << labelSheet(38.1, 2, 1) << 11 << 11;
    QTest::newRow("label 40 mm high") << labelSheet(240, 2, 6) << 11 << 11;
    QTest::newRow("label 42.3 mm high") << labelSheet(42.3, 2, 1) << 12 << 12;
    QTest::newRow("envelope") << labelSheet(120, 1, 1) << 14 << 12;
    QTest::newRow("low single piece") << labelSheet(30, 1, 1) << 14 << 12;
}

void TestStyleFonts::defaultFonts()
{
    QFETCH(EnvelopeStyleRecord, style);
    QFETCH(int, zipSize);
    QFETCH(int, lineSize);

    ItemFonts fonts;
    for (ItemFont &f : fonts)
        f = font(QStringLiteral("@Old"), 30, FontStyle::Bold, Qt::red, 0);
    // Orientations that differ between items, so the checks can show which ones survive.
    FontOf(fonts, FontItem::PostCode).orientation = 2700;
    FontOf(fonts, FontItem::Custcode).orientation = 900;
    ApplyDefaultFonts(fonts, style);

    // The zip code keeps its own 2700 and loses its name, style and colour.
    QCOMPARE(FontOf(fonts, FontItem::PostCode), font(QStringLiteral("Arial"), zipSize, {}, Qt::black, 2700));
    // The lines take the customer code's font in full, its orientation included.
    const ItemFont custcode = font(Mincho, lineSize, {}, Qt::black, 900);
    for (FontItem item : {FontItem::Add1, FontItem::Add2, FontItem::Name1, FontItem::Name2, FontItem::Custcode})
        QCOMPARE(FontOf(fonts, item), custcode);
}

void TestStyleFonts::sizeSteps()
{
    ItemFonts fonts = horizontalFonts();
    FontOf(fonts, FontItem::PostCode).size = 2;
    // One step changes every item by one point, so Add1 goes from 14 to 15.
    StepFontSizes(fonts, +1);
    QCOMPARE(FontOf(fonts, FontItem::Add1).size, 15);
    for (int i = 0; i < 4; ++i)
        StepFontSizes(fonts, -1);
    // No lower bound.
    QCOMPARE(FontOf(fonts, FontItem::PostCode).size, -1);
    // Name2 is 14, plus 1, minus 4, which gives 11; the zip code went from 2 to 3 and then down to
    // −1.
    QCOMPARE(FontOf(fonts, FontItem::Name2).size, 11);
}

void TestStyleFonts::samples()
{
    QSet<int> tags;
    for (FontItem item : AllFontItems) {
        tags.insert(SampleTagOf(item));
        // Each item has its own tag, and FontItemOfSampleTag maps it back to the same item.
        QCOMPARE(FontItemOfSampleTag(SampleTagOf(item)), std::optional<FontItem>(item));
    }
    QCOMPARE(tags, (QSet<int> {101, 102, 103, 104, 105, 106}));
    QCOMPARE(SampleTagOf(FontItem::Custcode), 106);
    QVERIFY(!FontItemOfSampleTag(100));
    QVERIFY(!FontItemOfSampleTag(107));

    const ItemFont vertical = font(QStringLiteral("@ＭＳ Ｐ明朝"), 14, FontStyle::Bold, Qt::red, 2700);
    // The sample keeps the "@" name, style and colour but is drawn at orientation 0.
    QCOMPARE(SampleFont(vertical), font(QStringLiteral("@ＭＳ Ｐ明朝"), 14, FontStyle::Bold, Qt::red, 0));
    // The caption is the name and the size, separated by one space.
    QCOMPARE(SampleCaption(font(Mincho, 14)), QStringLiteral("ＭＳ Ｐ明朝 14"));
}

void TestStyleFonts::paperRowForStyle_data()
{
    QTest::addColumn<QList<PaperSize>>("papers");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("row");

    // Each entry is a name, then the height, then the width.
    const QList<PaperSize> papers = {
        {QStringLiteral("A4"), 297, 210},
        {QStringLiteral("長形3号"), 235, 120},
        {QStringLiteral("はがき"), 148, 100},
        {QStringLiteral("往復はがき"), 100, 148},
    };
    // The result is the index of an entry that matches height and width upright, and a turned
    // match is used only when none matches upright. An unknown size gives 0 and an empty list
    // gives −1.
    QTest::newRow("upright") << papers << 148.0 << 100.0 << 2;
    QTest::newRow("upright wins over turned") << papers << 100.0 << 148.0 << 3;
    QTest::newRow("only the turned entry") << papers << 120.0 << 235.0 << 1;
    QTest::newRow("unknown size") << papers << 120.5 << 235.0 << 0;
    QTest::newRow("empty list") << QList<PaperSize> {} << 148.0 << 100.0 << -1;
}

void TestStyleFonts::paperRowForStyle()
{
    QFETCH(QList<PaperSize>, papers);
    QFETCH(double, height);
    QFETCH(double, width);
    QTEST(PaperRowForStyle(papers, height, width), "row");
}

void TestStyleFonts::choosePaper_data()
{
    QTest::addColumn<EnvelopeStyleRecord>("style");
    QTest::addColumn<PaperChoice>("choice");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<bool>("hagaki");
    QTest::addColumn<QString>("name"); // the name given, empty when none

    EnvelopeStyleRecord envelope;
    envelope.EnvelopeName = QStringLiteral("My envelope");
    envelope.EnveloHeight = 235;
    envelope.EnveloWidth = 120;
    // TakePaper gives the paper's height and width as TateSize and YokoSize; passing true swaps
    // them.
    const PaperChoice hagaki = TakePaper({QStringLiteral("はがき"), 148, 100});
    const PaperChoice yokei = TakePaper({QStringLiteral("洋形2号"), 162, 114});

    // The test expects Hagaki on for the はがき paper, turned or not, and off for 洋形2号.
    QTest::newRow("postcard turns Hagaki on") << envelope << hagaki << true << true << QString();
    EnvelopeStyleRecord card = envelope;
    card.EnveloHeight = 148;
    card.EnveloWidth = 100;
    card.Hagaki = true;
    QTest::newRow("other paper turns it off") << card << yokei << true << false << QString();
    // Same size (in single precision): nothing changes, not even Hagaki.
    EnvelopeStyleRecord plainCard = card;
    plainCard.Hagaki = false;
    // As a float, 148.000000001 is 148, so the style already has this size and ChoosePaper returns
    // no change.
    plainCard.EnveloHeight = 148.000000001;
    QTest::newRow("same size changes nothing") << plainCard << hagaki << false << false << QString();
    // Turned, the はがき paper is 100 by 148 against the card's 148 by 100, so this counts as a
    // change.
    QTest::newRow("turned paper is another size")
        << card << TakePaper({QStringLiteral("はがき"), 148, 100}, true) << true << true << QString();
    EnvelopeStyleRecord unnamed = envelope;
    unnamed.EnvelopeName.clear();
    // Only a style without a name gets one: the paper name with the first free number in brackets,
    // here (3) because (1) and (2) are taken.
    QTest::newRow("unnamed style named after the paper")
        << unnamed << yokei << true << false << QStringLiteral("洋形2号(3)");
}

void TestStyleFonts::choosePaper()
{
    QFETCH(EnvelopeStyleRecord, style);
    QFETCH(PaperChoice, choice);
    QFETCH(bool, changes);
    QFETCH(QString, name);

    const QSet<QString> taken = {QStringLiteral("洋形2号(1)"), QStringLiteral("洋形2号(2)")};
    const std::optional<PaperChange> change
        = ChoosePaper(style, choice, [&](const QString &n) { return taken.contains(n); });
    QCOMPARE(change.has_value(), changes);
    if (!change)
        return;
    // The sizes come back as doubles made from the single-precision choice.
    QCOMPARE(change->EnveloHeight, double(choice.TateSize));
    QCOMPARE(change->EnveloWidth, double(choice.YokoSize));
    QTEST(change->Hagaki, "hagaki");
    QCOMPARE(change->EnvelopeName.value_or(QString()), name);

    EnvelopeStyleRecord applied = style;
    ApplyPaperChange(applied, *change);
    // ApplyPaperChange replaces the name only when the change carries one.
    QCOMPARE(applied.EnvelopeName, name.isEmpty() ? style.EnvelopeName : name);
    QCOMPARE(applied.Hagaki, change->Hagaki);
    QCOMPARE(applied.EnveloWidth, double(choice.YokoSize));
}

void TestStyleFonts::newStyleNameForPaper()
{
    QStringList asked;
    auto allTaken = [&](const QString &name) {
        asked.append(name);
        return true;
    };
    QVERIFY(!NewPaperStyleName(QStringLiteral("A4"), allTaken));
    // NewPaperStyleName tries the numbers 1 to 256 in order and gives up when all of them are
    // taken.
    QCOMPARE(asked.size(), 256);
    QCOMPARE(asked.first(), QStringLiteral("A4(1)"));
    QCOMPARE(asked.last(), QStringLiteral("A4(256)"));

    // All names taken: the unnamed style stays without a name.
    EnvelopeStyleRecord unnamed;
    const std::optional<PaperChange> change
        = ChoosePaper(unnamed, TakePaper({QStringLiteral("A4"), 297, 210}), allTaken);
    QVERIFY(change);
    QVERIFY(!change->EnvelopeName);

    // Turning swaps the two sizes and keeps the name.
    const PaperChoice turned = TakePaper({QStringLiteral("A4"), 297, 210}, true);
    QCOMPARE(turned.TateSize, 210.0f);
    QCOMPARE(turned.YokoSize, 297.0f);
    QCOMPARE(turned.Katasiki, QStringLiteral("A4"));
}

void TestStyleFonts::zipDigitPlacement_data()
{
    QTest::addColumn<ZipFrameMm>("frame");
    QTest::addColumn<double>("pixelsPerMm");
    QTest::addColumn<QSizeF>("digit");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<QList<qint64>>("lefts");

    // The seven lefts are not evenly spaced: the gaps are 28, 28, 30, 27, 27 and 28 px.
    QTest::newRow("official postcard at 4 px/mm") << OfficialPostcardZipFrame << 4.0 << QSizeF(7, 11) << qint64(58)
                                                  << QList<qint64> {185, 213, 241, 271, 298, 325, 353};
    ZipFrameMm envelope = OfficialPostcardZipFrame;
    envelope.left = 64.3f;
    // Moving the frame's left edge shifts all seven lefts by the same 80 px and leaves the top as
    // it was.
    QTest::newRow("boxes further right") << envelope << 4.0 << QSizeF(7, 11) << qint64(58)
                                         << QList<qint64> {265, 293, 321, 351, 378, 405, 433};
    // trunc goes toward zero: 0 + 16 − 20.5 = −4.5 gives −4.
    ZipFrameMm atTop = OfficialPostcardZipFrame;
    atTop.top = 0;
    // With the same left and digit width as the first row the lefts match it, and only the top
    // moves, above the frame.
    QTest::newRow("tall digit at the top edge")
        << atTop << 4.0 << QSizeF(7, 41) << qint64(-4) << QList<qint64> {185, 213, 241, 271, 298, 325, 353};
}

void TestStyleFonts::zipDigitPlacement()
{
    QFETCH(ZipFrameMm, frame);
    QFETCH(double, pixelsPerMm);
    QFETCH(QSizeF, digit);
    QFETCH(QList<qint64>, lefts);
    const ZipDigitPlacementPx placement = PlaceZipDigits(frame, pixelsPerMm, digit);
    QTEST(placement.top, "top");
    // The lefts are copied into a QList so they can be compared with the expected list.
    QCOMPARE(QList<qint64>(placement.lefts.begin(), placement.lefts.end()), lefts);
}

QTEST_GUILESS_MAIN(TestStyleFonts)
#include "tst_style_fonts.moc"
