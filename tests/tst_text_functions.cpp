/*
 * Data-driven tests for the shared text helpers: half-width and full-width conversion, digits to
 * kanji, marker search, character counts, integer checks, date literals, half-even rounding,
 * millimetre and pixel scaling, colour names and the font style byte. Most checks come in pairs: a
 * _data slot registers named rows with QTest::newRow, and the slot of the same name fetches the
 * columns with QFETCH and compares one call's result. QtTest runs that slot once for each row.
 * screenScale overwrites the global MmCount and PixelCount, so cleanup puts them back after each
 * run.
 */
#include "common/color_names.h"
#include "common/font_style.h"
#include "common/screen_scale.h"
#include "common/text_functions.h"

#include <QTest>

#include <cmath>

class TestTextFunctions : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function and each data row. Without it, every MmToPixels
    // and PixelsToMm call after screenScale would keep its ratio of 2 pixels per 4 mm.
    void cleanup()
    {
        MmCount = InitialMmCount;
        PixelCount = InitialPixelCount;
    }

    // Pairs that map onto each other in both directions.
    void widthRoundTrip_data()
    {
        QTest::addColumn<QString>("half");
        QTest::addColumn<QString>("full");
        QTest::newRow("letters and digits")
            << QStringLiteral("Abc XYZ 0189") << QStringLiteral("Ａｂｃ　ＸＹＺ　０１８９");
        QTest::newRow("signs") << QStringLiteral("!#$%&()*+,-./:;<=>?@[]^_`{|}")
                               << QStringLiteral("！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［］＾＿｀｛｜｝");
        // ToFullWidth turns backslash and tilde into the yen sign and overline, so this pair is
        // the only one that survives both directions. The fullwidth backslash and tilde in
        // toHalfWidth convert one way only.
        QTest::newRow("yen, overline and quotes as in code page 932")
            << QStringLiteral("\\~'\"") << QStringLiteral("￥￣’”");
        QTest::newRow("every plain katakana")
            << QStringLiteral("ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ")
            << QStringLiteral("ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミム"
                              "メモヤユヨラリルレロワン");
        // A base kana followed by ﾞ fuses into one full-width character, and the full-width
        // character splits back into two. The half-width side therefore has 46 characters for the
        // 23 on the full-width side.
        QTest::newRow("every voiced katakana") << QStringLiteral("ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞﾜﾞｦﾞ")
                                               << QStringLiteral("ガギグゲゴザジズゼゾダヂヅデドバビブベボヴヷヺ");
        QTest::newRow("semi-voiced katakana") << QStringLiteral("ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ") << QStringLiteral("パピプペポ");
        QTest::newRow("punctuation and marks") << QStringLiteral("｡｢｣､･ｰﾞﾟ") << QStringLiteral("。「」、・ー゛゜");
        QTest::newRow("name with voiced marks")
            << QStringLiteral("ｶﾞｽﾀﾏﾊﾞｰｺｰﾄﾞ ﾊﾟｿｺﾝ") << QStringLiteral("ガスタマバーコード　パソコン");
        // Only the kanji pass through unchanged. The digits and hyphens around them still change
        // width.
        QTest::newRow("kanji untouched") << QStringLiteral("東京都千代田区1-2-3")
                                         << QStringLiteral("東京都千代田区１－２－３");
    }
    // Both directions use the same row, so each pair must come back unchanged after ToFullWidth
    // followed by ToHalfWidth.
    void widthRoundTrip()
    {
        QFETCH(QString, half);
        QFETCH(QString, full);
        QCOMPARE(ToFullWidth(half), full);
        QCOMPARE(ToHalfWidth(full), half);
    }

    void toHalfWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only the ends are trimmed, and the ＡＢＣ in the middle is still narrowed.
        QTest::newRow("trims control characters and blanks")
            << QStringLiteral(" \t\r\nＡＢＣ\r\n ") << QStringLiteral("ABC");
        // The result keeps the two spaces that came from U+3000. Trimming therefore removes only
        // blanks already present in the input, not blanks made by the mapping.
        QTest::newRow("ideographic space is mapped, not trimmed")
            << QStringLiteral("　ＡＢ　") << QStringLiteral(" AB ");
        QTest::newRow("fullwidth backslash, tilde and quotes")
            << QStringLiteral("＼～＇＂") << QStringLiteral("\\~'\"");
        // The combining marks U+3099 and U+309A each become a separate half-width ﾞ or ﾟ after the
        // base kana.
        QTest::newRow("decomposed voiced kana") << QStringLiteral("カ\u3099ハ\u309A") << QStringLiteral("ｶﾞﾊﾟ");
        // These small or archaic katakana have no half-width form, so they pass through as they
        // are.
        QTest::newRow("kana without half-width form")
            << QStringLiteral("ヵヶヮヰヱヸ") << QStringLiteral("ヵヶヮヰヱヸ");
        QTest::newRow("hiragana stays") << QStringLiteral("がっこう") << QStringLiteral("がっこう");
        QTest::newRow("symbols outside code page 932's single bytes stay")
            << QStringLiteral("←■○￢") << QStringLiteral("←■○￢");
        // QString's == treats null and empty as equal, so this row only checks that nothing is
        // left after trimming.
        QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void toHalfWidth()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ToHalfWidth(text), expected);
    }

    void toFullWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // ToFullWidth does no trimming. The tab has no full-width form and stays a tab, while the
        // space becomes U+3000.
        QTest::newRow("no trimming") << QStringLiteral(" a\t") << QStringLiteral("　ａ\t");
        // ｶ has no semi-voiced form and ﾝ has no voiced form, so each mark is widened as a
        // standalone ゜ or ゛ and not fused.
        QTest::newRow("semi-voiced mark that does not combine") << QStringLiteral("ｶﾟﾝﾞ") << QStringLiteral("カ゜ン゛");
        // A mark with no base before it is widened on its own.
        QTest::newRow("mark at the start") << QStringLiteral("ﾞｱ") << QStringLiteral("゛ア");
        // Checks that a base kana in the last position, with nothing after it to test for a mark,
        // is still emitted.
        QTest::newRow("base at the end") << QStringLiteral("ｱｶ") << QStringLiteral("アカ");
        QTest::newRow("Latin-1 signs") << QStringLiteral("¥¢£¬") << QStringLiteral("￥￠￡￢");
        // The half-width forms block at U+FFE9 and U+FFED maps back to the ordinary arrow and
        // square.
        QTest::newRow("half-width symbols") << QStringLiteral("￩￭") << QStringLiteral("←■");
    }
    void toFullWidth()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ToFullWidth(text), expected);
    }

    void digitsToKanji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Digits become kanji numerals. The hyphen and the kanji stay as they are.
        QTest::newRow("address number") << QStringLiteral("1丁目2-3") << QStringLiteral("一丁目二-三");
        QTest::newRow("every digit") << QStringLiteral("0123456789") << QStringLiteral("〇一二三四五六七八九");
        // Full-width digits convert too, and the full-width hyphen comes out as ASCII '-'.
        QTest::newRow("full-width input") << QStringLiteral("１０－２") << QStringLiteral("一〇-二");
        // Letters are widened, unlike the hyphen in the row above.
        QTest::newRow("letters widen") << QStringLiteral("ABC") << QStringLiteral("ＡＢＣ");
    }
    void digitsToKanji()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DigitsToKanji(text), expected);
    }

    void textBetween_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        // The tags are in upper case, and the markers in the rows below are in lower case.
        const QString page = QStringLiteral("<HTML><A HREF=\"Lumetta_5.3.zip\">Download</A></HTML>");
        // Markers match without regard to case, but the result is cut from the source with its
        // case kept.
        QTest::newRow("markers in other letter case")
            << page << QStringLiteral("href=\"") << QStringLiteral("\">") << 1 << QStringLiteral("Lumetta_5.3.zip");
        QTest::newRow("missing start marker")
            << page << QStringLiteral("src=\"") << QStringLiteral("\">") << 1 << QString();
        QTest::newRow("missing end marker")
            << page << QStringLiteral("<a ") << QStringLiteral("</table>") << 1 << QString();
        // Positions are 1-based. With no start marker, the text starts at the first character, not
        // at position 5. It runs to "<a", found case-insensitively at character 7, which gives the
        // six characters "<HTML>".
        QTest::newRow("empty start marker")
            << page << QString() << QStringLiteral("<a") << 5 << QStringLiteral("<HTML>");
        // With no end marker, the text runs to the end of the source, so everything after "</A>"
        // is returned.
        QTest::newRow("empty end marker")
            << page << QStringLiteral("</a>") << QString() << 1 << QStringLiteral("</HTML>");
        QTest::newRow("start position skips earlier match")
            << QStringLiteral("[a][b]") << QStringLiteral("[") << QStringLiteral("]") << 2 << QStringLiteral("b");
        // Position 4 is the second '[' itself, so a start marker that begins exactly at the
        // position is found.
        QTest::newRow("start position at the marker")
            << QStringLiteral("[a][b]") << QStringLiteral("[") << QStringLiteral("]") << 4 << QStringLiteral("b");
        // A position past the end gives an empty result rather than an out-of-range access.
        QTest::newRow("start position beyond the end")
            << QStringLiteral("[a]") << QStringLiteral("[") << QStringLiteral("]") << 9 << QString();
        // The leading ']' comes before the '[' and is ignored, because the end marker is only
        // searched for after the start marker.
        QTest::newRow("end marker searched after the start")
            << QStringLiteral("]x[y]") << QStringLiteral("[") << QStringLiteral("]") << 1 << QStringLiteral("y");
        // Lower-cased, U+0130 becomes 'i' plus a combining dot, one UTF-16 unit longer. Offsets
        // taken from a lower-cased copy would be one unit late, so "Mid" holds only if positions
        // match the original source.
        QTest::newRow("lower-casing that changes length")
            << QStringLiteral("\u0130X<B>Mid</b>") << QStringLiteral("<b>") << QStringLiteral("</B>") << 1
            << QStringLiteral("Mid");
    }
    void textBetween()
    {
        QFETCH(QString, source);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QCOMPARE(TextBetween(source, start, end, position), expected);
    }

    void countChar()
    {
        // The input "a","b holds three quote marks.
        QCOMPARE(CountChar(QStringLiteral("\"a\",\"b"), u'"'), 3);
        QCOMPARE(CountChar(QStringLiteral("東京都"), u'"'), 0);
        // The counted character may be outside ASCII. U+30FC is the long-vowel mark.
        QCOMPARE(CountChar(QStringLiteral("ーーー"), QChar(0x30FC)), 3);
    }

    void isNumericText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("digits") << QStringLiteral("0123456") << true;
        // A leading '-' or '+' is accepted.
        QTest::newRow("signed") << QStringLiteral("-12") << true;
        QTest::newRow("plus sign") << QStringLiteral("+12") << true;
        QTest::newRow("full-width digits") << QStringLiteral("１２３") << true;
        QTest::newRow("surrounding blanks are trimmed") << QStringLiteral(" 12\t") << true;
        // ASCII blanks around the number are trimmed, but U+3000 is not, so the trailing
        // ideographic space makes it fail.
        QTest::newRow("ideographic space is not trimmed") << QStringLiteral("１２　") << false;
        QTest::newRow("int32 max") << QStringLiteral("2147483647") << true;
        // The value must fit a signed 32-bit int. 2147483648 is one past the maximum.
        QTest::newRow("beyond int32") << QStringLiteral("2147483648") << false;
        QTest::newRow("int32 min") << QStringLiteral("-2147483648") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("sign only") << QStringLiteral("-") << false;
        QTest::newRow("letters") << QStringLiteral("12a") << false;
        // Only decimal digits count, so a hex prefix fails.
        QTest::newRow("hex") << QStringLiteral("0x1F") << false;
        QTest::newRow("inner blank") << QStringLiteral("1 2") << false;
        QTest::newRow("decimal point") << QStringLiteral("1.0") << false;
    }
    void isNumericText()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsNumericText(text), expected);
    }

    void accessDateLiteral()
    {
        // The result has the form CDate('yyyy-MM-dd hh:mm:ss'), with 24-hour time and zero
        // padding.
        QCOMPARE(AccessDateLiteral(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
            QStringLiteral("CDate('2024-03-05 14:07:09')"));
        // Milliseconds are dropped, not rounded: 01.999 still writes 01 seconds.
        QCOMPARE(AccessDateLiteral(QDateTime(QDate(1999, 12, 31), QTime(23, 0, 1, 999))),
            QStringLiteral("CDate('1999-12-31 23:00:01')"));
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        // Exact halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5
        // gives 4. Negative values mirror this.
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("3.5") << 3.5 << qint64(4);
        QTest::newRow("-0.5") << -0.5 << qint64(0);
        QTest::newRow("-1.5") << -1.5 << qint64(-2);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        // Only an exact half is a tie. Anything below or above it rounds to the nearer integer as
        // usual.
        QTest::newRow("just below half") << 2.4999999 << qint64(2);
        QTest::newRow("just above half") << 2.5000001 << qint64(3);
        QTest::newRow("-2.7") << -2.7 << qint64(-3);
        // NaN gives 0, and a value beyond the qint64 range saturates at its maximum instead of
        // overflowing.
        QTest::newRow("NaN") << std::nan("") << qint64(0);
        QTest::newRow("huge") << 1e300 << std::numeric_limits<qint64>::max();
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(RoundHalfEven(value), expected);
    }

    void screenScale()
    {
        // Under the default ratio, 100 mm is 378 pixels. Converting back is not exact (99.953 mm),
        // hence the tolerance.
        QCOMPARE(MmToPixels(100.0), qint64(378));
        QVERIFY(std::abs(PixelsToMm(378) - 99.953) < 0.001);
        QCOMPARE(MmToPixels(0.0), qint64(0));

        // 2 pixels per 4 mm: odd millimetres fall on halves, which go to the even pixel.
        PixelCount = 2;
        MmCount = 4.0;
        // 5 mm × 2/4 = 2.5 goes to the even 2, and 7 mm × 2/4 = 3.5 goes to the even 4.
        QCOMPARE(MmToPixels(5.0), qint64(2));
        QCOMPARE(MmToPixels(7.0), qint64(4));
        // 3 pixels × 4/2 = 6 mm exactly, with no rounding back to whole pixels.
        QCOMPARE(PixelsToMm(3), 6.0);
    }

    void colorFromName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        // An empty name is not rejected and reads as black.
        QTest::newRow("empty is black") << QString() << QColor(0, 0, 0);
        QTest::newRow("clRed") << QStringLiteral("clRed") << QColor(255, 0, 0);
        QTest::newRow("letter case") << QStringLiteral("CLNAVY") << QColor(0, 0, 128);
        // Names match without regard to case, and trailing blanks from a padded column are
        // ignored.
        QTest::newRow("padded fixed-width column") << QStringLiteral("clOlive             ") << QColor(128, 128, 0);
        QTest::newRow("clMoneyGreen") << QStringLiteral("clMoneyGreen") << QColor(192, 220, 192);
        QTest::newRow("clSkyBlue") << QStringLiteral("clSkyBlue") << QColor(166, 202, 240);
        QTest::newRow("clCream") << QStringLiteral("clCream") << QColor(255, 251, 240);
        QTest::newRow("clMedGray") << QStringLiteral("clMedGray") << QColor(160, 160, 164);
        QTest::newRow("clBtnFace") << QStringLiteral("clBtnFace") << QColor(240, 240, 240);
        QTest::newRow("clWindowText") << QStringLiteral("clWindowText") << QColor(0, 0, 0);
        QTest::newRow("clInfoBk") << QStringLiteral("clInfoBk") << QColor(255, 255, 225);
        QTest::newRow("clDefault") << QStringLiteral("clDefault") << QColor(0, 0, 0);
        // clNone reads as fully transparent, alpha 0.
        QTest::newRow("clNone") << QStringLiteral("clNone") << QColor(Qt::transparent);
        // A plain number is read as 0x00BBGGRR, so 255 fills the red byte.
        QTest::newRow("decimal") << QStringLiteral("255") << QColor(255, 0, 0);
        // The '$' prefix marks hex in the same BGR byte order, so 00FF0000 is blue.
        QTest::newRow("hex with dollar") << QStringLiteral("$00FF0000") << QColor(0, 0, 255);
        // 0x00563412 gives red 0x12, green 0x34 and blue 0x56.
        QTest::newRow("hex with 0x") << QStringLiteral("0x00563412") << QColor(0x12, 0x34, 0x56);
        // This number reads as the same grey that clBtnFace gives, so system colours are accepted
        // in numeric form.
        QTest::newRow("system colour as number") << QStringLiteral("-16777201") << QColor(240, 240, 240);
        // With FF in the top byte, the low byte picks a system colour, and index 5 gives white
        // here.
        QTest::newRow("system colour as hex") << QStringLiteral("$FF000005") << QColor(255, 255, 255);
    }
    void colorFromName()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const std::optional<QColor> color = ColorFromName(text);
        QVERIFY(color.has_value());
        // Comparing rgba() also checks alpha, which tells clNone apart from black.
        QCOMPARE(color->rgba(), expected.rgba());
    }

    void colorFromNameRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown name") << QStringLiteral("clPink");
        QTest::newRow("plain word") << QStringLiteral("red");
        // A top byte of 02 is not accepted, unlike 00 and FF.
        QTest::newRow("palette-relative") << QStringLiteral("$02000000");
        QTest::newRow("unknown system index") << QStringLiteral("$FF000019");
        // Nine hex digits do not fit 32 bits and are rejected, not truncated.
        QTest::newRow("more than 32 bits") << QStringLiteral("$123456789");
        // 4294967296 is 2^32, one past the 32-bit range.
        QTest::newRow("beyond 32 bits decimal") << QStringLiteral("4294967296");
        // The whole text must parse. A numeric prefix alone is not enough.
        QTest::newRow("trailing garbage") << QStringLiteral("12abc");
        QTest::newRow("dollar only") << QStringLiteral("$");
    }
    void colorFromNameRejects()
    {
        QFETCH(QString, text);
        QVERIFY(!ColorFromName(text).has_value());
    }

    void colorToName_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("black") << QColor(0, 0, 0) << QStringLiteral("clBlack");
        QTest::newRow("maroon") << QColor(128, 0, 0) << QStringLiteral("clMaroon");
        QTest::newRow("white is clWhite, not clWindow") << QColor(255, 255, 255) << QStringLiteral("clWhite");
        QTest::newRow("medium grey") << QColor(160, 160, 164) << QStringLiteral("clMedGray");
        // A colour with no name is written as '$' plus eight hex digits in 00BBGGRR order.
        QTest::newRow("unnamed") << QColor(0x12, 0x34, 0x56) << QStringLiteral("$00563412");
        // The same grey reads from clBtnFace, but writing never produces that name, only the hex
        // form.
        QTest::newRow("button face has no written name") << QColor(240, 240, 240) << QStringLiteral("$00F0F0F0");
        QTest::newRow("transparent") << QColor(Qt::transparent) << QStringLiteral("clNone");
        QTest::newRow("invalid") << QColor() << QStringLiteral("clNone");
    }
    void colorToName()
    {
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        const QString name = ColorToName(color);
        QCOMPARE(name, expected);
        QVERIFY(name.size() <= 20); // the colour columns hold 20 characters
        // Each written name must read back. An invalid colour writes clNone, so for it only the
        // zero alpha it reads back as is checked.
        const std::optional<QColor> back = ColorFromName(name);
        QVERIFY(back.has_value());
        if (color.isValid())
            QCOMPARE(back->rgba(), color.rgba());
        else
            QCOMPARE(back->alpha(), 0);
    }

    void fontStyleByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        QTest::addColumn<int>("written");
        // Bits 1, 2, 4 and 8 stand for bold, italic, underline and strike-out.
        QTest::newRow("none") << 0 << false << false << false << false << 0;
        QTest::newRow("bold") << 1 << true << false << false << false << 1;
        QTest::newRow("italic") << 2 << false << true << false << false << 2;
        QTest::newRow("underline") << 4 << false << false << true << false << 4;
        QTest::newRow("strike-out") << 8 << false << false << false << true << 8;
        QTest::newRow("all") << 15 << true << true << true << true << 15;
        // 0xF5 has low bits 0101, which means bold and underline. The high bits are dropped, so
        // writing the flags back gives 5.
        QTest::newRow("high bits ignored") << 0xF5 << true << false << true << false << 5;
    }
    void fontStyleByte()
    {
        QFETCH(int, byte);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(bool, strikeOut);
        QFETCH(int, written);

        // The byte goes to styles, then to a real QFont, then back to styles and a byte. The
        // written byte therefore depends only on the four font flags.
        const FontStyles styles = ByteToFontStyle(byte);
        QFont font(QStringLiteral("IPAMincho"), 12);
        ApplyFontStyle(font, styles);
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.italic(), italic);
        QCOMPARE(font.underline(), underline);
        QCOMPARE(font.strikeOut(), strikeOut);
        QCOMPARE(int(FontStyleToByte(FontStyleOf(font))), written);
    }
};

QTEST_GUILESS_MAIN(TestTextFunctions)
#include "tst_text_functions.moc"
