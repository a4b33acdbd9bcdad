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
        QTest::newRow("letters and digits") << u"Abc XYZ 0189"_qs << u"Ａｂｃ　ＸＹＺ　０１８９"_qs;
        QTest::newRow("signs") << u"!#$%&()*+,-./:;<=>?@[]^_`{|}"_qs
                               << u"！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［］＾＿｀｛｜｝"_qs;
        QTest::newRow("yen, overline and quotes as in code page 932") << u"\\~'\""_qs << u"￥￣’”"_qs;
        QTest::newRow("every plain katakana")
            << u"ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ"_qs
            << u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"_qs;
        QTest::newRow("every voiced katakana") << u"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞﾜﾞｦﾞ"_qs
                                               << u"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴヷヺ"_qs;
        QTest::newRow("semi-voiced katakana") << u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_qs << u"パピプペポ"_qs;
        QTest::newRow("punctuation and marks") << u"｡｢｣､･ｰﾞﾟ"_qs << u"。「」、・ー゛゜"_qs;
        QTest::newRow("name with voiced marks") << u"ｶﾞｽﾀﾏﾊﾞｰｺｰﾄﾞ ﾊﾟｿｺﾝ"_qs << u"ガスタマバーコード　パソコン"_qs;
        QTest::newRow("kanji untouched") << u"東京都千代田区1-2-3"_qs << u"東京都千代田区１－２－３"_qs;
    }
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
        QTest::newRow("trims control characters and blanks") << u" \t\r\nＡＢＣ\r\n "_qs << u"ABC"_qs;
        QTest::newRow("ideographic space is mapped, not trimmed") << u"　ＡＢ　"_qs << u" AB "_qs;
        QTest::newRow("fullwidth backslash, tilde and quotes") << u"＼～＇＂"_qs << u"\\~'\""_qs;
        QTest::newRow("decomposed voiced kana") << u"カ\u3099ハ\u309A"_qs << u"ｶﾞﾊﾟ"_qs;
        QTest::newRow("kana without half-width form") << u"ヵヶヮヰヱヸ"_qs << u"ヵヶヮヰヱヸ"_qs;
        QTest::newRow("hiragana stays") << u"がっこう"_qs << u"がっこう"_qs;
        QTest::newRow("symbols outside code page 932's single bytes stay") << u"←■○￢"_qs << u"←■○￢"_qs;
        QTest::newRow("only blanks") << u" \t "_qs << QString();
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
        QTest::newRow("no trimming") << u" a\t"_qs << u"　ａ\t"_qs;
        QTest::newRow("semi-voiced mark that does not combine") << u"ｶﾟﾝﾞ"_qs << u"カ゜ン゛"_qs;
        QTest::newRow("mark at the start") << u"ﾞｱ"_qs << u"゛ア"_qs;
        QTest::newRow("base at the end") << u"ｱｶ"_qs << u"アカ"_qs;
        QTest::newRow("Latin-1 signs") << u"¥¢£¬"_qs << u"￥￠￡￢"_qs;
        QTest::newRow("half-width symbols") << u"￩￭"_qs << u"←■"_qs;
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
        QTest::newRow("address number") << u"1丁目2-3"_qs << u"一丁目二-三"_qs;
        QTest::newRow("every digit") << u"0123456789"_qs << u"〇一二三四五六七八九"_qs;
        QTest::newRow("full-width input") << u"１０－２"_qs << u"一〇-二"_qs;
        QTest::newRow("letters widen") << u"ABC"_qs << u"ＡＢＣ"_qs;
    }
    void digitsToKanji()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DigitsToKanji(text), expected);
    }

    void csvQuoting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("commaQuoted");
        QTest::addColumn<QString>("tabQuoted");
        QTest::newRow("plain") << u"a,b,c"_qs << u"\"a\",\"b\",\"c\""_qs << u"\"a,b,c\""_qs;
        QTest::newRow("empty fields") << u",,"_qs << u"\"\",\"\",\"\""_qs << u"\",,\""_qs;
        QTest::newRow("already quoted stays") << u"\"a,b\",c"_qs << u"\"a,b\",c"_qs << u"\"\"a,b\",c\""_qs;
        QTest::newRow("tabs") << u"a\tb\t"_qs << u"\"a\tb\t\""_qs << u"\"a\",\"b\",\"\""_qs;
        QTest::newRow("empty line") << QString() << u"\"\""_qs << u"\"\""_qs;
    }
    void csvQuoting()
    {
        QFETCH(QString, line);
        QFETCH(QString, commaQuoted);
        QFETCH(QString, tabQuoted);
        QCOMPARE(QuoteCommaLine(line), commaQuoted);
        QCOMPARE(TabLineToQuotedCsv(line), tabQuoted);
    }

    void textBetween_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        const QString page = u"<HTML><A HREF=\"Lumetta_5.3.zip\">Download</A></HTML>"_qs;
        QTest::newRow("markers in other letter case")
            << page << u"href=\""_qs << u"\">"_qs << 1 << u"Lumetta_5.3.zip"_qs;
        QTest::newRow("missing start marker") << page << u"src=\""_qs << u"\">"_qs << 1 << QString();
        QTest::newRow("missing end marker") << page << u"<a "_qs << u"</table>"_qs << 1 << QString();
        QTest::newRow("empty start marker") << page << QString() << u"<a"_qs << 5 << u"<HTML>"_qs;
        QTest::newRow("empty end marker") << page << u"</a>"_qs << QString() << 1 << u"</HTML>"_qs;
        QTest::newRow("start position skips earlier match") << u"[a][b]"_qs << u"["_qs << u"]"_qs << 2 << u"b"_qs;
        QTest::newRow("start position at the marker") << u"[a][b]"_qs << u"["_qs << u"]"_qs << 4 << u"b"_qs;
        QTest::newRow("start position beyond the end") << u"[a]"_qs << u"["_qs << u"]"_qs << 9 << QString();
        QTest::newRow("end marker searched after the start") << u"]x[y]"_qs << u"["_qs << u"]"_qs << 1 << u"y"_qs;
        QTest::newRow("lower-casing that changes length")
            << u"\u0130X<B>Mid</b>"_qs << u"<b>"_qs << u"</B>"_qs << 1 << u"Mid"_qs;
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
        QCOMPARE(CountChar(u"\"a\",\"b"_qs, u'"'), 3);
        QCOMPARE(CountChar(u"東京都"_qs, u'"'), 0);
        QCOMPARE(CountChar(u"ーーー"_qs, QChar(0x30FC)), 3);
    }

    void greetingText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("03:59") << QTime(3, 59, 59) << u"こんばんわ "_qs;
        QTest::newRow("04:00") << QTime(4, 0) << u"おはよう "_qs;
        QTest::newRow("08:59") << QTime(8, 59, 59) << u"おはよう "_qs;
        QTest::newRow("09:00") << QTime(9, 0) << u"こんにちは "_qs;
        QTest::newRow("18:59") << QTime(18, 59, 59) << u"こんにちは "_qs;
        QTest::newRow("19:00") << QTime(19, 0) << u"こんばんわ "_qs;
        QTest::newRow("00:00") << QTime(0, 0) << u"こんばんわ "_qs;
    }
    void greetingText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(GreetingText(time), expected);
    }

    void isNumericText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("digits") << u"0123456"_qs << true;
        QTest::newRow("signed") << u"-12"_qs << true;
        QTest::newRow("plus sign") << u"+12"_qs << true;
        QTest::newRow("full-width digits") << u"１２３"_qs << true;
        QTest::newRow("surrounding blanks are trimmed") << u" 12\t"_qs << true;
        QTest::newRow("ideographic space is not trimmed") << u"１２　"_qs << false;
        QTest::newRow("int32 max") << u"2147483647"_qs << true;
        QTest::newRow("beyond int32") << u"2147483648"_qs << false;
        QTest::newRow("int32 min") << u"-2147483648"_qs << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("sign only") << u"-"_qs << false;
        QTest::newRow("letters") << u"12a"_qs << false;
        QTest::newRow("hex") << u"0x1F"_qs << false;
        QTest::newRow("inner blank") << u"1 2"_qs << false;
        QTest::newRow("decimal point") << u"1.0"_qs << false;
    }
    void isNumericText()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsNumericText(text), expected);
    }

    void formatZipCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seven digits") << u"1234567"_qs << u"123-4567"_qs;
        QTest::newRow("with hyphen") << u"123-4567"_qs << u"123-4567"_qs;
        QTest::newRow("hyphen elsewhere") << u"1234-567"_qs << u"123-4567"_qs;
        QTest::newRow("full-width digits keep their width") << u"１２３４５６７"_qs << u"１２３-４５６７"_qs;
        QTest::newRow("eight digits") << u"12345678"_qs << QString();
        QTest::newRow("six digits") << u"123456"_qs << QString();
        QTest::newRow("two hyphens") << u"12-34-567"_qs << QString();
        QTest::newRow("full-width hyphen is not removed") << u"１２３－４５６７"_qs << QString();
        QTest::newRow("sign is no digit") << u"+123456"_qs << QString();
        QTest::newRow("blank is no digit") << u" 123456"_qs << QString();
        QTest::newRow("letters") << u"123-45ab"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void formatZipCode()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(FormatZipCode(text), expected);
    }

    void accessDateLiteral()
    {
        QCOMPARE(AccessDateLiteral(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), u"CDate('2024-03-05 14:07:09')"_qs);
        QCOMPARE(AccessDateLiteral(QDateTime(QDate(1999, 12, 31), QTime(23, 0, 1, 999))),
            u"CDate('1999-12-31 23:00:01')"_qs);
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("3.5") << 3.5 << qint64(4);
        QTest::newRow("-0.5") << -0.5 << qint64(0);
        QTest::newRow("-1.5") << -1.5 << qint64(-2);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("just below half") << 2.4999999 << qint64(2);
        QTest::newRow("just above half") << 2.5000001 << qint64(3);
        QTest::newRow("-2.7") << -2.7 << qint64(-3);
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
        QCOMPARE(MmToPixels(100.0), qint64(378));
        QVERIFY(std::abs(PixelsToMm(378) - 99.953) < 0.001);
        QCOMPARE(MmToPixels(0.0), qint64(0));

        // 2 pixels per 4 mm: odd millimetres fall on halves, which go to the even pixel.
        PixelCount = 2;
        MmCount = 4.0;
        QCOMPARE(MmToPixels(5.0), qint64(2));
        QCOMPARE(MmToPixels(7.0), qint64(4));
        QCOMPARE(PixelsToMm(3), 6.0);
    }

    void colorFromName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("empty is black") << QString() << QColor(0, 0, 0);
        QTest::newRow("clRed") << u"clRed"_qs << QColor(255, 0, 0);
        QTest::newRow("letter case") << u"CLNAVY"_qs << QColor(0, 0, 128);
        QTest::newRow("padded fixed-width column") << u"clOlive             "_qs << QColor(128, 128, 0);
        QTest::newRow("clMoneyGreen") << u"clMoneyGreen"_qs << QColor(192, 220, 192);
        QTest::newRow("clSkyBlue") << u"clSkyBlue"_qs << QColor(166, 202, 240);
        QTest::newRow("clCream") << u"clCream"_qs << QColor(255, 251, 240);
        QTest::newRow("clMedGray") << u"clMedGray"_qs << QColor(160, 160, 164);
        QTest::newRow("clBtnFace") << u"clBtnFace"_qs << QColor(240, 240, 240);
        QTest::newRow("clWindowText") << u"clWindowText"_qs << QColor(0, 0, 0);
        QTest::newRow("clInfoBk") << u"clInfoBk"_qs << QColor(255, 255, 225);
        QTest::newRow("clDefault") << u"clDefault"_qs << QColor(0, 0, 0);
        QTest::newRow("clNone") << u"clNone"_qs << QColor(Qt::transparent);
        QTest::newRow("decimal") << u"255"_qs << QColor(255, 0, 0);
        QTest::newRow("hex with dollar") << u"$00FF0000"_qs << QColor(0, 0, 255);
        QTest::newRow("hex with 0x") << u"0x00563412"_qs << QColor(0x12, 0x34, 0x56);
        QTest::newRow("system colour as number") << u"-16777201"_qs << QColor(240, 240, 240);
        QTest::newRow("system colour as hex") << u"$FF000005"_qs << QColor(255, 255, 255);
    }
    void colorFromName()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const std::optional<QColor> color = ColorFromName(text);
        QVERIFY(color.has_value());
        QCOMPARE(color->rgba(), expected.rgba());
    }

    void colorFromNameRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown name") << u"clPink"_qs;
        QTest::newRow("plain word") << u"red"_qs;
        QTest::newRow("palette-relative") << u"$02000000"_qs;
        QTest::newRow("unknown system index") << u"$FF000019"_qs;
        QTest::newRow("more than 32 bits") << u"$123456789"_qs;
        QTest::newRow("beyond 32 bits decimal") << u"4294967296"_qs;
        QTest::newRow("trailing garbage") << u"12abc"_qs;
        QTest::newRow("dollar only") << u"$"_qs;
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
        QTest::newRow("black") << QColor(0, 0, 0) << u"clBlack"_qs;
        QTest::newRow("maroon") << QColor(128, 0, 0) << u"clMaroon"_qs;
        QTest::newRow("white is clWhite, not clWindow") << QColor(255, 255, 255) << u"clWhite"_qs;
        QTest::newRow("medium grey") << QColor(160, 160, 164) << u"clMedGray"_qs;
        QTest::newRow("unnamed") << QColor(0x12, 0x34, 0x56) << u"$00563412"_qs;
        QTest::newRow("button face has no written name") << QColor(240, 240, 240) << u"$00F0F0F0"_qs;
        QTest::newRow("transparent") << QColor(Qt::transparent) << u"clNone"_qs;
        QTest::newRow("invalid") << QColor() << u"clNone"_qs;
    }
    void colorToName()
    {
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        const QString name = ColorToName(color);
        QCOMPARE(name, expected);
        QVERIFY(name.size() <= 20); // the colour columns hold 20 characters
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
        QTest::newRow("none") << 0 << false << false << false << false << 0;
        QTest::newRow("bold") << 1 << true << false << false << false << 1;
        QTest::newRow("italic") << 2 << false << true << false << false << 2;
        QTest::newRow("underline") << 4 << false << false << true << false << 4;
        QTest::newRow("strike-out") << 8 << false << false << false << true << 8;
        QTest::newRow("all") << 15 << true << true << true << true << 15;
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

        const FontStyles styles = ByteToFontStyle(byte);
        QFont font(u"IPAMincho"_qs, 12);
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
