// What a print job carries besides its pages: the style's paper by its standard name, the job's
// title, and the printer and its correction remembered per user.

#include "common/ini_file.h"
#include "print/printer_setup.h"

#include <QTemporaryDir>
#include <QTest>

class TestPrinterSetup : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the style's width and height in millimetres, the expected QPageSize id and
    // whether the page is turned. For example, 235 × 120 is Chou 3 lying on its side, so it is
    // Landscape. 210.4 × 296.6 is still taken as A4 because it is within half a millimetre. 91 ×
    // 55 matches no standard size, so it is Custom and Landscape.
    void stylePaper_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("はがき") << 100.0 << 148.0 << int(QPageSize::Postcard) << false;
        QTest::newRow("長形3号") << 120.0 << 235.0 << int(QPageSize::EnvelopeChou3) << false;
        QTest::newRow("長形3号 turned") << 235.0 << 120.0 << int(QPageSize::EnvelopeChou3) << true;
        QTest::newRow("洋形2号") << 114.0 << 162.0 << int(QPageSize::EnvelopeC6) << false;
        QTest::newRow("A4") << 210.0 << 297.0 << int(QPageSize::A4) << false;
        QTest::newRow("A4 within half a mm") << 210.4 << 296.6 << int(QPageSize::A4) << false;
        QTest::newRow("business cards") << 91.0 << 55.0 << int(QPageSize::Custom) << true;
    }
    void stylePaper()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, id);
        QFETCH(bool, landscape);
        // Only the name and the two dimensions are set; every other field of the record keeps its
        // default.
        EnvelopeStyleRecord style;
        style.EnvelopeName = QStringLiteral("用紙");
        style.EnveloWidth = width;
        style.EnveloHeight = height;
        const StylePaper paper = StylePaperOf(style);
        QCOMPARE(int(paper.pageSize.id()), id);
        QCOMPARE(paper.orientation, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // For a Custom size the 91 × 55 style comes back as 55 × 91, narrow side first. The
        // Landscape orientation checked above carries the turn, and the page size is named after
        // the style instead of a standard name.
        if (id == QPageSize::Custom) {
            // Exactly the style's millimetres, upright, under the style's name.
            QCOMPARE(paper.pageSize.size(QPageSize::Millimeter), QSizeF(55, 91));
            QCOMPARE(paper.pageSize.name(), QStringLiteral("用紙"));
        }
    }

    // A style with a 2 × 6 grid is a label sheet. A single piece is a postcard or an envelope, and
    // the Hagaki flag alone decides which.
    void kindOfPiece()
    {
        EnvelopeStyleRecord style;
        style.ColCount = 2;
        style.RowCount = 6;
        QCOMPARE(PieceKindOf(style), PieceKind::LabelSheet);
        style.ColCount = 1;
        style.RowCount = 1;
        style.Hagaki = true;
        QCOMPARE(PieceKindOf(style), PieceKind::Postcard);
        style.Hagaki = false;
        QCOMPARE(PieceKindOf(style), PieceKind::Envelope);
    }

    void jobTitle()
    {
        // The title is the style name, then " - ", then the data file's name without its folders.
        // With no data file, the title is the style name alone.
        QCOMPARE(PrintJobTitle(QStringLiteral("A4 ラベル 12面"), QStringLiteral("/home/office/名簿/顧客リスト.csv")),
            QStringLiteral("A4 ラベル 12面 - 顧客リスト.csv"));
        QCOMPARE(PrintJobTitle(QStringLiteral("はがき 縦書き"), QString()), QStringLiteral("はがき 縦書き"));
        // The printer name comes first, then the page count (3), then the record count (30).
        QCOMPARE(PrintSentMessage(QStringLiteral("Office"), 3, 30),
            QStringLiteral("Office に 3 ページ（30 件）を送信しました"));
    }

    // Printer A, then B, then A again: A's printer and correction come back, also after a
    // restart (the ini file read afresh); each kind of piece keeps its own printer.
    void printerRemembered()
    {
        // The temporary folder and the ini file inside it are removed when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lumetta.Ini"));
        // The '=' and the square brackets are the key separator and section markers of ini syntax,
        // so this printer name checks that such characters come back unchanged.
        const QString a = QStringLiteral("Office=Laser [2F]");
        const QString b = QStringLiteral("Label Printer");
        {
            IniFile ini(path);
            // Before anything is remembered, the lookup returns an empty name.
            QVERIFY(RememberedPrinter(ini, PieceKind::LabelSheet).isEmpty());
            QVERIFY(RememberPrinter(ini, PieceKind::LabelSheet, a));
            QVERIFY(RememberCorrection(ini, a, {1.5, -0.5}));
            QVERIFY(RememberPrinter(ini, PieceKind::LabelSheet, b));
            QVERIFY(RememberCorrection(ini, b, {-2.0, 0.5}));
            QVERIFY(RememberPrinter(ini, PieceKind::Postcard, b));
            QCOMPARE(RememberedPrinter(ini, PieceKind::LabelSheet), b);
            // Choosing A again makes it the label sheet's printer once more. The postcard entry
            // still names B.
            QVERIFY(RememberPrinter(ini, PieceKind::LabelSheet, a));
        }
        const IniFile ini(path);
        QCOMPARE(RememberedPrinter(ini, PieceKind::LabelSheet), a);
        QCOMPARE(RememberedPrinter(ini, PieceKind::Postcard), b);
        QVERIFY(RememberedPrinter(ini, PieceKind::Envelope).isEmpty());
        const PrintCorrectionMm forA = RememberedCorrection(ini, a);
        QCOMPARE(forA.down, 1.5);
        QCOMPARE(forA.right, -0.5);
        const PrintCorrectionMm forB = RememberedCorrection(ini, b);
        QCOMPARE(forB.down, -2.0);
        QCOMPARE(forB.right, 0.5);
        // A printer with no remembered correction gets zero in both directions.
        const PrintCorrectionMm none = RememberedCorrection(ini, QStringLiteral("Other"));
        QCOMPARE(none.down, 0.0);
        // The run's correction goes on top of the printer's.
        const PrintCorrectionMm both = CombinedCorrection(forA, {0.5, 0.5});
        QCOMPARE(both.down, 2.0);
        QCOMPARE(both.right, 0.0);
    }
};

QTEST_APPLESS_MAIN(TestPrinterSetup)
#include "tst_printer_setup.moc"
