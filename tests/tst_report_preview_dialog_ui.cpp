// The report's preview: it lays out the report's pages on the style's paper, and its "PDF"
// command writes the same pages.

#include "widgets/report_preview_dialog.h"

#include "common/font_substitution.h"
#include "common/ini_file.h"
#include "style/style_fonts.h"
#include "test_support.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

ReportSetup sheetSetup(int columns, int rows, double width, double height)
{
    ReportSetup setup;
    EnvelopeStyleRecord &style = setup.style;
    style.EnvelopeName = QStringLiteral("試験 %1×%2").arg(columns).arg(rows);
    style.EnveloWidth = width;
    style.EnveloHeight = height;
    style.ColCount = columns;
    style.RowCount = rows;
    style.PostTop = 3;
    style.PostLeft = 5;
    style.Add1Top = 11;
    style.Add1Left = 5;
    style.Name1Top = 26;
    style.Name1Left = 5;
    setup.fonts = LoadItemFonts(std::nullopt, style.HoriVerti, {}).fonts;
    ApplyDefaultFonts(setup.fonts, style);
    setup.reportPixelsPerMm = 96 / 25.4;
    return setup;
}

QList<AddressRecord> addresses(int count)
{
    QList<AddressRecord> rows;
    for (int n = 1; n <= count; ++n) {
        AddressRecord row;
        row.LineNo = n;
        row.Name1 = QStringLiteral("山田 太郎%1").arg(n);
        row.PostCode = QStringLiteral("100-0013");
        row.Add1 = QStringLiteral("東京都千代田区霞が関1-3-2");
        rows.append(row);
    }
    return rows;
}

} // namespace

class TestReportPreviewDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramFolder> m_folder;
private slots:
    void initTestCase() { InstallFontSubstitutions(); }
    // The preview remembers its size in the user's ini file: each test has a folder of its own.
    void init() { m_folder = std::make_unique<TestProgramFolder>(); }
    void cleanup() { m_folder.reset(); }

    void previewOpensScreenHighAndRemembersItsSize()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        {
            TReportPreviewDialog dialog(sheetSetup(2, 6, 210, 297), addresses(3));
            QCOMPARE(dialog.height(), screen.height() - 70);
            QCOMPARE(dialog.width(), 800);
            QCOMPARE(dialog.y(), screen.top() + 10);
            QCOMPARE(dialog.x(), screen.left() + screen.width() - 850);
            dialog.resize(700, 500);
            dialog.done(QDialog::Rejected);
        }
        QCOMPARE(IniFile(IniFilePath()).readInteger(ReportPreviewSection, QStringLiteral("Height"), 0), 500);
        TReportPreviewDialog again(sheetSetup(2, 6, 210, 297), addresses(3));
        QCOMPARE(again.size(), QSize(700, 500));
    }

    void previewBuildsPages_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("addressCount");
        QTest::addColumn<int>("pages");
        QTest::newRow("postcard: one page per address") << 1 << 1 << 100.0 << 148.0 << 3 << 3;
        QTest::newRow("A4 2x6: 13 labels on 2 sheets") << 2 << 6 << 210.0 << 297.0 << 13 << 2;
        QTest::newRow("wide envelope, turned") << 1 << 1 << 235.0 << 120.0 << 1 << 1;
    }
    void previewBuildsPages()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, addressCount);
        QFETCH(int, pages);

        TReportPreviewDialog dialog(sheetSetup(columns, rows, width, height), addresses(addressCount));
        QVERIFY(dialog.setUpStatus());
        QSignalSpy painted(&dialog, &QPrintPreviewDialog::paintRequested);
        auto *preview = dialog.findChild<QPrintPreviewWidget *>();
        QVERIFY(preview);
        preview->updatePreview();
        QCOMPARE(painted.size(), 1);
        QCOMPARE(preview->pageCount(), pages);

        // The printer stands on the exact paper, full page, without margins.
        QPrinter *printer = dialog.printer();
        QVERIFY(printer->fullPage());
        const QSizeF paper = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        QVERIFY2(qAbs(paper.width() - width) < 0.05 && qAbs(paper.height() - height) < 0.05,
            qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
        QCOMPARE(printer->pageLayout().margins(QPageLayout::Millimeter), QMarginsF());
    }

    // "PDF" of the preview writes every page of the report on its paper.
    void pdfExportWritesEveryPage()
    {
        QTemporaryDir dir;
        TReportPreviewDialog dialog(sheetSetup(2, 6, 210, 297), addresses(25));
        QVERIFY(dialog.pdfAction());
        QVERIFY(dialog.findChild<QToolBar *>()->actions().contains(dialog.pdfAction()));
        const QString path = dir.filePath(QStringLiteral("preview.pdf"));
        QString error;
        QVERIFY2(dialog.exportPdf(path, &error), qPrintable(error));
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished());
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(text));

        // A folder that does not exist gives the reason, not a file.
        QVERIFY(!dialog.exportPdf(dir.filePath(QStringLiteral("missing/preview.pdf")), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TestReportPreviewDialog)
#include "tst_report_preview_dialog_ui.moc"
