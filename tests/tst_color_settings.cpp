/*
 * Checks the colour settings: their defaults, how they are written to and read from an ini file
 * under the カラー section, and which usage colour a last-printed time maps to. WriteColorSettings
 * writes through an IniFile. ReadColorSettings takes the current settings as the fallback for each
 * key it cannot use. The round factor is not written to the file, so a read takes it from that
 * fallback. The last test changes the state held by AppColors and resets it at its end.
 */
#include "common/color_settings.h"

#include "common/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty string when the file cannot be opened, so a missing file fails the contains
// checks instead of stopping the run.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Millisecond units for the usage rows: Hour is 3,600,000 and Day 86,400,000.
constexpr qint64 Hour = 60LL * 60 * 1000;
constexpr qint64 Day = 24 * Hour;

} // namespace

class TestColorSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAreTheStoredNumbers()
    {
        const ColorSettings d;
        QCOMPARE(IniFile::colorToInt(d.PaperColor), 15529196);
        QCOMPARE(IniFile::colorToInt(d.EditColor), 13434879);
        QCOMPARE(IniFile::colorToInt(d.FixedColor), 11845080);
        QCOMPARE(IniFile::colorToInt(d.Used24TimeColor), 16641022);
        QCOMPARE(IniFile::colorToInt(d.Used10DaysColor), 13434828);
        QCOMPARE(IniFile::colorToInt(d.Used30DaysColor), 15269864);
        QCOMPARE(d.SignRoundFactor, 0.4);
    }

    void iniRoundTripUsesTheSectionAndKeyNames()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lumetta.Ini"));
        ColorSettings chosen;
        chosen.PaperColor = QColor(1, 2, 3);
        chosen.EditColor = QColor(4, 5, 6);
        chosen.FixedColor = QColor(7, 8, 9);
        chosen.Used24TimeColor = QColor(10, 11, 12);
        chosen.Used10DaysColor = QColor(13, 14, 15);
        chosen.Used30DaysColor = QColor(16, 17, 18);
        chosen.SignRoundFactor = 0.75;
        {
            // Writing a section before the colours checks that WriteColorSettings keeps what the
            // file already holds; the inner block ends this IniFile before the file is read.
            IniFile ini(path);
            QVERIFY(ini.writeString(QStringLiteral("MainForm"), QStringLiteral("Width"), QStringLiteral("800")));
            QVERIFY(WriteColorSettings(ini, chosen));
        }

        const QString text = readAll(path);
        // Builds one expected line with red in the low byte, green in the next and blue in the
        // third: (1, 2, 3) gives 1 + 2·256 + 3·65536 = 197121, followed by CRLF.
        const auto entry = [](const QString &key, int r, int g, int b) -> QString {
            return key + u'=' + QString::number(r | g << 8 | b << 16) + QStringLiteral("\r\n");
        };
        // The colours must appear as one block in exactly this key order, closed by an empty line.
        QVERIFY(text.contains(QStringLiteral("[カラー]\r\n") + entry(QStringLiteral("用紙"), 1, 2, 3)
            + entry(QStringLiteral("編集状態"), 4, 5, 6) + entry(QStringLiteral("Fixed"), 7, 8, 9)
            + entry(QStringLiteral("Used24TimeColor"), 10, 11, 12)
            + entry(QStringLiteral("Used10DaysColor"), 13, 14, 15)
            + entry(QStringLiteral("Used30DaysColor"), 16, 17, 18) + QStringLiteral("\r\n")));
        // The round factor lasts for the run only; other sections stay.
        QVERIFY(!text.contains(QStringLiteral("0.75")));
        QVERIFY(text.contains(QStringLiteral("[MainForm]\r\nWidth=800\r\n")));

        // With plain defaults as the fallback, the colours come from the file and the round factor
        // from the fallback, so chosen takes that default before the whole struct is compared.
        const ColorSettings back = ReadColorSettings(IniFile(path), ColorSettings {});
        QCOMPARE(back.PaperColor, chosen.PaperColor);
        QCOMPARE(back.Used30DaysColor, chosen.Used30DaysColor);
        QCOMPARE(back.SignRoundFactor, DefaultSignRoundFactor);
        chosen.SignRoundFactor = DefaultSignRoundFactor;
        QVERIFY(back == chosen);
    }

    void missingOrBadKeysKeepTheCurrentColour()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lumetta.Ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 用紙 holds a word instead of a number, so it is not used; Fixed holds 255, which with red
        // in the low byte reads as pure red; the other keys are absent.
        file.write(QStringLiteral("[カラー]\r\n用紙=blue\r\nFixed=255\r\n").toUtf8());
        file.close();

        ColorSettings current;
        current.PaperColor = QColor(9, 9, 9);
        current.SignRoundFactor = 0.9;
        const ColorSettings read = ReadColorSettings(IniFile(path), current);
        QCOMPARE(read.PaperColor, QColor(9, 9, 9));
        QCOMPARE(read.FixedColor, QColor(255, 0, 0));
        QCOMPARE(read.EditColor, current.EditColor);
        QCOMPARE(read.Used24TimeColor, current.Used24TimeColor);
        QCOMPARE(read.SignRoundFactor, 0.9);

        // No file at all: everything stays.
        QVERIFY(ReadColorSettings(IniFile(dir.filePath(QStringLiteral("none.ini"))), current) == current);
    }

    // Bands go by whole days between the print and now: 0 or 1 day gives the 24 colour, 2 to 10
    // days the 10-day colour, 11 to 30 the 30-day colour, and 31 or more none; 36 hours is 1.5
    // days, counted as 1.
    void usageColorByWholeDays_data()
    {
        QTest::addColumn<qint64>("ago"); // milliseconds before now
        QTest::addColumn<QString>("band"); // "24", "10", "30" or "" for the window colour

        QTest::newRow("just now") << 0LL << QStringLiteral("24");
        QTest::newRow("36 hours is one day") << 36 * Hour << QStringLiteral("24");
        QTest::newRow("just under two days") << 2 * Day - 1 << QStringLiteral("24");
        QTest::newRow("48 hours") << 2 * Day << QStringLiteral("10");
        QTest::newRow("just under 11 days") << 11 * Day - 1 << QStringLiteral("10");
        QTest::newRow("11 days") << 11 * Day << QStringLiteral("30");
        QTest::newRow("just under 31 days") << 31 * Day - 1 << QStringLiteral("30");
        QTest::newRow("31 days") << 31 * Day << QStringLiteral("");
        QTest::newRow("a year") << 365 * Day << QStringLiteral("");
        // Another computer's clock may run ahead: a print "in the future" counts by its distance.
        QTest::newRow("36 hours ahead") << -36 * Hour << QStringLiteral("24");
        QTest::newRow("5 days ahead") << -5 * Day << QStringLiteral("10");
    }

    void usageColorByWholeDays()
    {
        QFETCH(qint64, ago);
        QFETCH(QString, band);
        ColorSettings s;
        s.Used24TimeColor = Qt::red;
        s.Used10DaysColor = Qt::green;
        s.Used30DaysColor = Qt::blue;
        // A fixed moment keeps each row independent of the clock, and each band gets its own
        // colour so the comparison shows which band was picked.
        const QDateTime now(QDate(2024, 3, 31), QTime(9, 30));
        const std::optional<QColor> c = UsageColor(now.addMSecs(-ago), now, s);
        if (band.isEmpty()) {
            QVERIFY(!c.has_value());
            return;
        }
        QVERIFY(c.has_value());
        QCOMPARE(*c, band == u"24" ? s.Used24TimeColor : band == u"10" ? s.Used10DaysColor : s.Used30DaysColor);
    }

    void neverPrintedGivesTheWindowColour()
    {
        // A default-constructed QDateTime, a block never printed, gives no colour.
        QVERIFY(!UsageColor(QDateTime(), QDateTime::currentDateTime(), ColorSettings {}).has_value());
    }

    void currentValuesFollowTheIniFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lumetta.Ini"));
        {
            IniFile ini(path);
            QVERIFY(ini.writeColor(QStringLiteral("カラー"), QStringLiteral("編集状態"), QColor(0, 0, 200)));
        }
        // AppColors::instance() keeps its values between tests, so they are set first and reset at
        // the end; the file holds only 編集状態, so the paper colour and the round factor set here
        // stay.
        AppColors::instance().setCurrent(ColorSettings {});
        AppColors::instance().setSignRoundFactor(0.6);
        AppColors::instance().load(IniFile(path));
        QCOMPARE(EditColor(), QColor(0, 0, 200));
        QCOMPARE(PaperColor(), ColorSettings {}.PaperColor);
        QCOMPARE(SignRoundFactor(), 0.6);
        // The lists' shorthand reads the current colours.
        QCOMPARE(UsageColor(QDateTime::currentDateTime().addDays(-3)), std::optional<QColor>(Used10DaysColor()));
        AppColors::instance().setCurrent(ColorSettings {});
    }
};

QTEST_GUILESS_MAIN(TestColorSettings)
#include "tst_color_settings.moc"
