/*
 * Checks the settings dialog against a fresh program folder per test, whose dialog stub answers
 * the colour chooser from a queue. Picking a colour takes effect at once in the panel and the
 * current settings, but the applied signal fires only on the colour-set action, on the
 * close-with-settings action or on reset to defaults. The ini is written when the window closes by
 * any route. The round factor is taken over only by the close-with-settings action.
 */
#include "app/option_set_form.h"

#include "common/app_paths.h"
#include "common/color_settings.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"

#include "test_support.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The colour a panel shows is its palette's window colour, so the tests read it from there.
QColor panelColor(const QLabel *panel)
{
    return panel->palette().color(QPalette::Window);
}

// Reads a key from the ini's colour section. A result of -1 means the key was never written.
int iniColor(const QString &key)
{
    return IniFile(IniFilePath()).readInteger(QStringLiteral("カラー"), key, -1);
}

} // namespace

class TestOptionSetForm : public QObject
{
    Q_OBJECT
private:
    // Rebuilt in init, so each test gets its own folder and ini. Its dialogs member is the stub
    // whose queued values answer the colour chooser.
    std::unique_ptr<TestProgramFolder> m_folder;

private slots:
    void init()
    {
        // The fixed platform identity keeps the folder the same on every machine that runs the
        // tests.
        m_folder
            = std::make_unique<TestProgramFolder>(PlatformIdentity {QStringLiteral("PC01"), QStringLiteral("tanaka"),
                QStringLiteral("010.000.000.002"), QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("1280×1024")});
        // A new run starts from the fixed defaults.
        AppColors::instance().setCurrent(ColorSettings {});
    }
    // Unhooks the dialog stub before the folder that owns it is replaced by the next init.
    void cleanup() { SetAppDialogs(nullptr); }

    void firstRunShowsDefaultsAndClosingWritesThem()
    {
        // Precondition: there is no colour section yet, so any colours found afterwards were
        // written by closing the form.
        QVERIFY(!QFile::exists(IniFilePath()) || !IniFile(IniFilePath()).hasSection(QStringLiteral("カラー")));
        TOptionSetForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("設定"));
        QCOMPARE(form.PanelPaperColor->text(), QStringLiteral("用紙背景色"));
        QCOMPARE(form.PanelFixedColor->text(), QStringLiteral("Fixed(編集不可)"));
        QCOMPARE(form.ActionColorSet->text(), QStringLiteral("色のセット(&Y)"));
        QCOMPARE(panelColor(form.PanelPaperColor), ColorSettings {}.PaperColor);
        QCOMPARE(panelColor(form.Panel30DaysUsed), ColorSettings {}.Used30DaysColor);
        QCOMPARE(form.EditSignRoundFacter->text(), QStringLiteral("0.4"));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.close(); // the title bar's close, not "設定して閉じる"
        // Closing writes all six defaults even though nothing changed.
        QCOMPARE(iniColor(QStringLiteral("用紙")), 15529196);
        QCOMPARE(iniColor(QStringLiteral("編集状態")), 13434879);
        QCOMPARE(iniColor(QStringLiteral("Fixed")), 11845080);
        QCOMPARE(iniColor(QStringLiteral("Used24TimeColor")), 16641022);
        QCOMPARE(iniColor(QStringLiteral("Used10DaysColor")), 13434828);
        QCOMPARE(iniColor(QStringLiteral("Used30DaysColor")), 15269864);
    }

    void roundFactorFieldShowsItsValue()
    {
        TOptionSetForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.EditSignRoundFacter->setValue(0.05);
        const auto *edit = form.EditSignRoundFacter->findChild<QLineEdit *>();
        QVERIFY(edit);
        // 0.05 needs two decimals. The edit must fit the whole text plus at least 4 pixels.
        QCOMPARE(edit->text(), QStringLiteral("0.05"));
        QVERIFY2(edit->width() >= edit->fontMetrics().horizontalAdvance(QStringLiteral("0.05")) + 4,
            qPrintable(QString::number(edit->width())));
    }

    void creatingTheWindowReadsTheIni()
    {
        // Colours are stored as integers with red in the low byte, so 0x0000FF reads back as pure
        // red.
        IniFile(IniFilePath()).writeInteger(QStringLiteral("カラー"), QStringLiteral("Used10DaysColor"), 0x0000FF);
        TOptionSetForm form;
        // Constructing the form has already loaded the ini into the current colours.
        QCOMPARE(Used10DaysColor(), QColor(255, 0, 0));
        QCOMPARE(panelColor(form.Panel10DaysUsed), QColor(255, 0, 0));
        QCOMPARE(panelColor(form.PanelPaperColor), ColorSettings {}.PaperColor);
    }

    void chosenColourTakesPanelAndIniButIsAppliedOnlyOnRequest()
    {
        TOptionSetForm form;
        QSignalSpy applied(&AppColors::instance(), &AppColors::applied);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // The next chooseColor call returns this colour. A click on a panel opens the chooser.
        m_folder->dialogs.values.enqueue(QColor(1, 2, 3));
        QTest::mouseClick(form.PanelPaperColor, Qt::LeftButton);
        QCOMPARE(m_folder->dialogs.calls.size(), 1);
        QCOMPARE(m_folder->dialogs.calls.first().what, QStringLiteral("chooseColor"));
        QCOMPARE(panelColor(form.PanelPaperColor), QColor(1, 2, 3));
        // The choice is current at once, yet applied is still not emitted.
        QCOMPARE(PaperColor(), QColor(1, 2, 3));
        QCOMPARE(applied.count(), 0);

        // Cancelling the colour dialog changes nothing.
        m_folder->dialogs.values.enqueue(QVariant());
        // An empty QVariant in the queue stands for a cancelled chooser.
        QTest::mouseClick(form.PanelFixedColor, Qt::LeftButton);
        QCOMPARE(panelColor(form.PanelFixedColor), ColorSettings {}.FixedColor);
        QCOMPARE(FixedColor(), ColorSettings {}.FixedColor);

        // The colour-set action applies once and leaves the window open.
        form.ActionColorSet->trigger();
        QCOMPARE(applied.count(), 1);
        QVERIFY(form.isVisible());

        // Escape closes like the title bar. The ini then holds the chosen paper colour packed as 1
        // | 2<<8 | 3<<16, and Fixed keeps its default.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(iniColor(QStringLiteral("用紙")), 1 | 2 << 8 | 3 << 16);
        QCOMPARE(iniColor(QStringLiteral("Fixed")), 11845080);
    }

    void roundFactorIsTakenOverOnlyByCloseWithSettings()
    {
        TOptionSetForm form;
        QSignalSpy applied(&AppColors::instance(), &AppColors::applied);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // One step of 0.05 takes the edit from 0.4 to 0.45. The current factor stays 0.4 while
        // editing and after a plain close.
        form.EditSignRoundFacter->stepUp();
        QCOMPARE(form.EditSignRoundFacter->text(), QStringLiteral("0.45"));
        QCOMPARE(SignRoundFactor(), 0.4);
        form.close();
        QCOMPARE(SignRoundFactor(), 0.4);

        form.show();
        form.EditSignRoundFacter->stepUp();
        // The edit kept 0.45 across the close, so this second step makes 0.5. Only this accepting
        // close makes it current and emits applied.
        form.ActionClose->trigger();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(SignRoundFactor(), 0.5);
        QCOMPARE(applied.count(), 1);
        QCOMPARE(iniColor(QStringLiteral("用紙")), 15529196);
    }

    void spinStepsAndLimits_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("text");
        // Stepping clamps at the limits 0 and 1.
        QTest::newRow("0.95 up") << 0.95 << 1 << QStringLiteral("1");
        QTest::newRow("1 up stays") << 1.0 << 1 << QStringLiteral("1");
        QTest::newRow("0.05 down") << 0.05 << -1 << QStringLiteral("0");
        QTest::newRow("0 down stays") << 0.0 << -1 << QStringLiteral("0");
        // Repeated steps must not collect binary rounding noise in the text.
        QTest::newRow("0.4 up seven times") << 0.4 << 7 << QStringLiteral("0.75");
        QTest::newRow("0.4 down three times") << 0.4 << -3 << QStringLiteral("0.25");
    }

    void spinStepsAndLimits()
    {
        QFETCH(double, start);
        QFETCH(int, steps);
        QFETCH(QString, text);
        TOptionSetForm form;
        form.EditSignRoundFacter->setValue(start);
        // The sign of steps picks the direction and its size the count. For example, -3 from 0.4
        // gives three single steps down to 0.25.
        for (int i = 0; i < qAbs(steps); ++i)
            form.EditSignRoundFacter->stepBy(steps > 0 ? 1 : -1);
        QCOMPARE(form.EditSignRoundFacter->text(), text);
        // The value itself must equal the shown text, not just the display.
        QCOMPARE(form.EditSignRoundFacter->value(), text.toDouble());
        QCOMPARE(form.EditSignRoundFacter->minimum(), 0.0);
        QCOMPARE(form.EditSignRoundFacter->maximum(), 1.0);
        QCOMPARE(form.EditSignRoundFacter->singleStep(), 0.05);
    }

    void backToDefaults()
    {
        TOptionSetForm form;
        QSignalSpy applied(&AppColors::instance(), &AppColors::applied);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        m_folder->dialogs.values.enqueue(QColor(10, 20, 30));
        QTest::mouseClick(form.Panel24TimeUsed, Qt::LeftButton);
        m_folder->dialogs.values.enqueue(QColor(40, 50, 60));
        QTest::mouseClick(form.PanelEditColor, Qt::LeftButton);
        form.EditSignRoundFacter->setValue(0.9);
        // The accepting close takes over both colours and the factor 0.9, and writes the colours
        // to the ini.
        form.ActionClose->trigger();
        QCOMPARE(SignRoundFactor(), 0.9);
        QCOMPARE(iniColor(QStringLiteral("Used24TimeColor")), 10 | 20 << 8 | 30 << 16);

        form.show();
        applied.clear();
        // Action1 restores every colour and the factor to the defaults and applies once. The ini
        // gets the defaults only when the window closes.
        form.Action1->trigger();
        QCOMPARE(applied.count(), 1);
        QCOMPARE(panelColor(form.Panel24TimeUsed), ColorSettings {}.Used24TimeColor);
        QCOMPARE(panelColor(form.PanelEditColor), ColorSettings {}.EditColor);
        QVERIFY(AppColors::instance().current() == ColorSettings {});
        QCOMPARE(form.EditSignRoundFacter->text(), QStringLiteral("0.4"));
        QCOMPARE(SignRoundFactor(), 0.4);
        form.close();
        QCOMPARE(iniColor(QStringLiteral("Used24TimeColor")), 16641022);
        QCOMPARE(iniColor(QStringLiteral("編集状態")), 13434879);
    }
};

QTEST_MAIN(TestOptionSetForm)
#include "tst_option_set_form_ui.moc"
