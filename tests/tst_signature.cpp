// Runs against SQLite and, with LUMETTA_TEST_PG (the second run of tools/test), against
// PostgreSQL: the program folder of each test then points at a database on the cluster.
#include "signature/signature_lifecycle.h"

#include "common/app_paths.h"
#include "common/color_settings.h"
#include "common/font_substitution.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "print/report_renderer.h"
#include "printed_layout.h"
#include "scoped_time_zone.h"
#include "signature/rtf_reader.h"
#include "signature/sender_block.h"
#include "signature/signature_rules.h"
#include "style/style_geometry.h"
#include "test_support.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Left, right, centre or justified, whether or not Qt marks it absolute.
constexpr Qt::Alignment HorizontalAlignment = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;

// The two logins the ownership tests switch between. init sets Alice, so a row created with
// creator Alice belongs to the current user until a test calls setLogin(Bob).
const QString Alice = QStringLiteral("alice");
const QString Bob = QStringLiteral("bob");

// Starts from the test folder's default identity on each call, so only the login name differs
// between Alice and Bob; code that reads the platform identity afterwards sees the new login.
void setLogin(const QString &login)
{
    PlatformIdentity identity = TestProgramFolder::DefaultIdentity();
    identity.loginName = login;
    SetPlatformIdentity(identity);
}

// Reads a file from the signature test data. A missing or unreadable file yields an empty array
// instead of failing here, so the test's later checks on the content are what report it.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(LUMETTA_TEST_DATA "/signature/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A one-piece style (one column, one row) with only the name and paper size set, in millimetres.
// Height comes first, so paper(148, 100) is the postcard used below.
EnvelopeStyleRecord paper(double height, double width)
{
    EnvelopeStyleRecord style;
    style.EnvelopeName = QStringLiteral("paper");
    style.EnveloHeight = height;
    style.EnveloWidth = width;
    style.ColCount = 1;
    style.RowCount = 1;
    return style;
}

// The fragments of a document in order, with their text.
QList<QTextFragment> fragmentsOf(const QTextBlock &block)
{
    QList<QTextFragment> list;
    // Walks the block's fragment iterator until atEnd. An empty block gives an empty list, so
    // callers that take first() rely on the block holding text.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        list.append(it.fragment());
    return list;
}

// Words of a PDF with their boxes in points, through poppler.
struct PdfWord
{
    QString text;
    QRectF box;
};
// Runs pdftotext with -bbox, writing to standard output ("-"), and collects every <word> element
// with its box. A timeout after 60 s or a nonzero exit gives an empty list, so later lookups
// simply find nothing.
QList<PdfWord> pdfWords(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // Static, so the pattern is built once for all calls. Captures 1 to 4 are xMin, yMin, xMax and
    // yMax in points; capture 5 is the word text exactly as it appears in the output.
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The box runs from the min corner to the max corner, so its height is yMax − yMin.
        // storeReloadPrint divides that height by a calibrated height per point to recover a font
        // size.
        words.append({m.captured(5),
            QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The dark pixels of the first page of a PDF inside a box (points), rasterised by poppler.
double inkIn(const QString &pdf, const QRectF &boxPt)
{
    // At 150 dpi a length in points becomes pixels by × 150 / 72. For example, a box 72 pt wide
    // covers 150 pixel columns.
    constexpr int Dpi = 150;
    // With -singlefile, pdftoppm writes exactly base + ".png" for the one page asked for. That is
    // the name the image is read from below.
    const QString base = pdf + QStringLiteral(".ink");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-r"),
            QString::number(Dpi), QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            base});
    // Failure returns −1 rather than 0, so it cannot be mistaken for a box that holds no ink.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    const QImage image(base + QStringLiteral(".png"));
    // toAlignedRect rounds outward, so pixels only partly inside the box are still counted.
    const QRect box(QRectF(boxPt.topLeft() * Dpi / 72, boxPt.bottomRight() * Dpi / 72).toAlignedRect());
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            // valid() skips coordinates outside the image, so a box that runs past the page counts
            // only its on-page part. A grey value below 128 counts as dark.
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128)
                ++dark;
        }
    }
    return dark;
}

// Returns the first word whose text matches exactly. Later duplicates are ignored, and no match
// gives nullopt, which callers test before dereferencing.
std::optional<PdfWord> findWord(const QList<PdfWord> &words, const QString &text)
{
    for (const PdfWord &w : words) {
        if (w.text == text)
            return w;
    }
    return std::nullopt;
}

} // namespace

// Each test gets a fresh program folder and database from init, and cleanup tears them down.
// m_life acts on m_atena's signature dataset, checks m_rules and asks questions through the
// folder's scripted dialogs.
class TestSignature : public QObject
{
    Q_OBJECT
private:
    // Created in declaration order in init and reset in reverse order in cleanup. The lifecycle
    // and rules, which are built on references to the database and dialogs, go first.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    std::unique_ptr<SignatureRules> m_rules;
    std::unique_ptr<SignatureLifecycle> m_life;

    // The signature dataset of m_atena that the lifecycle commands act on. It is dereferenced, so
    // it may be used only between init and cleanup.
    Dataset &signatures() { return *m_atena->SignatureQ; }
    ScriptedDialogs &dialogs() { return m_folder->dialogs; }
    // Clears any earlier answers, then queues the buttons in the order the code under test is
    // expected to ask its questions.
    void answer(const QList<MsgButton> &buttons)
    {
        dialogs().answers.clear();
        for (MsgButton button : buttons)
            dialogs().answers.enqueue(button);
    }

    // Inserts a row directly in SQL, bypassing the lifecycle, with fixed values: frame top 50,
    // left 20, width 60, height 30, text margins 3 and 5, and the body "<p>text</p>". An invalid
    // QVariant as creator stores a NULL UserName. Returns the new ID, or −1 if the insert failed.
    int addBlock(const QString &title, const QVariant &creator, bool fixed, const QString &registered)
    {
        const SqlResult r = m_atena->db().exec(
            QStringLiteral("INSERT INTO Signature (Title, SignatureImage, FTop, FLeft, FWidth, FHeight, TTop, TLeft, "
                           "FPenWidth, Fixed, UserName, RegisteredDate) "
                           "VALUES (:t, :img, 50, 20, 60, 30, 3, 5, 1, :f, :u, :d)"),
            {{QStringLiteral("t"), title}, {QStringLiteral("img"), QByteArray("<p>text</p>")},
                {QStringLiteral("f"), fixed}, {QStringLiteral("u"), creator}, {QStringLiteral("d"), registered}});
        return r ? r.lastInsertId.toInt() : -1;
    }
    // The column name is spliced into the SQL with arg, so tests pass only literal column names.
    // No row gives an invalid QVariant, which is how emptyCreatorEditableByAnyone proves a delete.
    QVariant stored(int id, const QString &column)
    {
        QSqlQuery q = m_atena->db().select(
            QStringLiteral("SELECT %1 FROM Signature WHERE ID = :id").arg(column), {{QStringLiteral("id"), id}});
        return q.next() ? q.value(0) : QVariant();
    }
    // Returns −1 if the count query yields no row, which no real count can equal.
    int blockCount()
    {
        QSqlQuery q = m_atena->db().select(QStringLiteral("SELECT count(*) FROM Signature"));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Reopens the dataset so it sees rows added through addBlock, then moves to the given ID. A
    // failing QVERIFY returns only from this helper; the failure is recorded but the calling test
    // goes on.
    void openAt(int id)
    {
        signatures().close();
        signatures().setSql(SignatureQSql);
        QVERIFY(signatures().open());
        QVERIFY(signatures().locate(QStringLiteral("ID"), id));
    }
    // Titles in the dataset's current row order, used to check the order after each sort.
    QStringList listedTitles()
    {
        QStringList titles;
        for (int row = 0; row < signatures().rowCount(); ++row)
            titles << signatures().valueAt(row, QStringLiteral("Title")).toString();
        return titles;
    }

private slots:
    // Installed once for the whole run, before any text is laid out or measured.
    void initTestCase() { InstallFontSubstitutions(); }
    // The login is set before StartUp, so the database starts under Alice's identity. The rules
    // and the lifecycle are then bound to this database and to the folder's dialogs.
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        setLogin(Alice);
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        m_rules = std::make_unique<SignatureRules>(*m_atena);
        m_life = std::make_unique<SignatureLifecycle>(*m_atena, *m_rules, dialogs());
        // Set here so tests that call open() without openAt read the same list query.
        signatures().setSql(SignatureQSql);
    }
    void cleanup()
    {
        m_life.reset();
        m_rules.reset();
        m_atena.reset();
        m_folder.reset();
    }

    // RTF of older rows keeps its fonts, sizes, weights, colours and alignment.
    void rtfReaderKeepsFormatting()
    {
        // Loaded from the fixture. IsRtf must recognise it before the conversion result means
        // anything.
        const QByteArray rtf = fixture(QStringLiteral("formatted.rtf"));
        QVERIFY(IsRtf(rtf));
        // Through the stored HTML, as the report reads it.
        QTextDocument document;
        // The RTF goes through RtfToHtml and is then loaded with setHtml, so the checks see the
        // formatting that survives the HTML step.
        document.setHtml(RtfToHtml(rtf));
        QCOMPARE(document.blockCount(), 3);

        const QTextBlock name = document.firstBlock();
        QCOMPARE(name.text(), QStringLiteral("山田 太郎"));
        // Masking with HorizontalAlignment drops the vertical and absolute flags, so only the
        // horizontal choice is compared.
        QCOMPARE(name.blockFormat().alignment() & HorizontalAlignment, Qt::AlignHCenter);
        const QTextCharFormat big = fragmentsOf(name).first().charFormat();
        QCOMPARE(big.fontPointSize(), 24.0);
        QCOMPARE(big.fontWeight(), int(QFont::Bold));
        QCOMPARE(big.fontFamilies().toStringList().value(0), QStringLiteral("ＭＳ 明朝"));

        const QTextBlock second = name.next();
        QCOMPARE(second.blockFormat().alignment() & HorizontalAlignment, Qt::AlignRight);
        // Each flag is set only when its fragment is found with exactly the expected style. A
        // missing fragment leaves its flag false, and the check after the loop fails.
        bool italic = false, underline = false, red = false;
        for (const QTextFragment &f : fragmentsOf(second)) {
            const QTextCharFormat format = f.charFormat();
            // Every fragment of the second paragraph must keep 9 pt, Arial and normal weight,
            // whatever its italic, underline or colour.
            QCOMPARE(format.fontPointSize(), 9.0);
            QCOMPARE(format.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
            QCOMPARE(format.fontWeight(), int(QFont::Normal));
            if (f.text().contains(QStringLiteral("Tokyo")))
                italic = format.fontItalic() && !format.fontUnderline();
            if (f.text().contains(QStringLiteral("under")))
                underline = format.fontUnderline() && !format.fontItalic();
            if (f.text() == QStringLiteral("red"))
                red = format.foreground().color() == QColor(255, 0, 0);
        }
        QVERIFY(italic && underline && red);

        const QTextBlock third = second.next();
        // A line break inside a paragraph must become LineSeparator within the block, not a new
        // block. That is why the document still has three blocks.
        QCOMPARE(third.text(), QStringLiteral("東京都") + QChar(QChar::LineSeparator) + u'2');
        QCOMPARE(third.blockFormat().alignment() & HorizontalAlignment, Qt::AlignLeft);
        const QTextCharFormat blue = fragmentsOf(third).first().charFormat();
        QCOMPARE(blue.fontPointSize(), 10.5);
        QCOMPARE(blue.foreground().color(), QColor(0, 0, 255));

        // The template of older installations: five 12 pt lines, the font of its table.
        document.setHtml(SenderHtmlFromStored(fixture(QStringLiteral("old_template.rtf"))));
        // The stored old template is turned into HTML by SenderHtmlFromStored, the same path the
        // report uses, and must keep all five lines at 12 pt.
        QCOMPARE(document.blockCount(), 5);
        QCOMPARE(document.firstBlock().text(), QStringLiteral("〒000-0000"));
        QCOMPARE(document.lastBlock().text(), QStringLiteral("TEL 00-0000-0000"));
        const QTextCharFormat line = fragmentsOf(document.firstBlock()).first().charFormat();
        QCOMPARE(line.fontPointSize(), 12.0);
        QCOMPARE(line.fontFamilies().toStringList().value(0), QStringLiteral("ＭＳ Ｐ明朝"));
    }

    // A new database carries the sample block: a small address line and a large name line.
    void starterBlock()
    {
        // Finds the sample row by its title in the freshly started database.
        QSqlQuery q
            = m_atena->db().select(QStringLiteral("SELECT SignatureImage, UserName FROM Signature WHERE Title = :t"),
                {{QStringLiteral("t"), QStringLiteral("見本_差出人")}});
        QVERIFY(q.next());
        QVERIFY(q.value(1).isNull()); // everybody's
        QTextDocument document;
        // Read through SenderHtmlFromStored, as the report reads it. The sample must give two
        // paragraphs: 8 pt for the address and 16 pt bold for the name.
        document.setHtml(SenderHtmlFromStored(q.value(0).toByteArray()));
        QCOMPARE(document.blockCount(), 2);
        const QTextCharFormat address = fragmentsOf(document.firstBlock()).first().charFormat();
        const QTextCharFormat name = fragmentsOf(document.lastBlock()).first().charFormat();
        QCOMPARE(address.font().pointSizeF(), 8.0);
        QCOMPARE(name.font().pointSizeF(), 16.0);
        QCOMPARE(name.font().weight(), QFont::Bold);

        // The block as the report takes it: the round factor of the settings with it.
        QVERIFY(signatures().open());
        QVERIFY(signatures().locate(QStringLiteral("Title"), QStringLiteral("見本_差出人")));
        // The round factor comes from the application colour settings, not from the row. It is set
        // before CurrentSenderBlock reads it and restored right after, so later tests see the
        // default.
        AppColors::instance().setSignRoundFactor(0.25);
        const SenderBlock block = CurrentSenderBlock(signatures());
        AppColors::instance().setSignRoundFactor(DefaultSignRoundFactor);
        QCOMPARE(block.RoundFactor, 0.25);
        QVERIFY(block.FRoundRect);
        QCOMPARE(block.FTop, 92.0);
    }

    // The sample block printed with each starter style of a single piece stays on the paper and
    // clear of every item printed (the barcode with its clear zone) for a row with long lines;
    // its text stays inside its frame.
    void starterBlockClearOfTheStarterStyles()
    {
        // Substitutions and a 96 dpi screen scale are set here so the layout matches what the
        // report computes.
        InstallFontSubstitutions();
        SetScreenScale(PrintImageScale(96));
        QVERIFY(signatures().open());
        QVERIFY(signatures().locate(QStringLiteral("Title"), QStringLiteral("見本_差出人")));
        const SenderBlock block = CurrentSenderBlock(signatures());
        const QRectF frame(block.FLeft, block.FTop, block.FWidth, block.FHeight);
        // Only shared starter styles with one column and one row: those with no UserName.
        QSqlQuery styles = m_atena->db().select(
            QStringLiteral("SELECT * FROM EnvelopeStyle WHERE ColCount = 1 AND RowCount = 1 AND UserName IS NULL"));
        // Read whole before the fonts are looked up: a server connection runs one result at a time.
        QList<EnvelopeStyleRecord> starters;
        // Each record is copied out before any EnvFont query is run on the same connection.
        while (styles.next())
            starters.append(EnvelopeStyleRecord::FromSqlRecord(styles.record()));
        QStringList checked;
        for (const EnvelopeStyleRecord &style : std::as_const(starters)) {
            ReportSetup setup;
            setup.style = style;
            QSqlQuery font = m_atena->db().select(
                QStringLiteral("SELECT * FROM EnvFont WHERE EnvID = :id"), {{QStringLiteral("id"), setup.style.ID}});
            QVERIFY(font.next());
            // The style's item fonts are loaded for its horizontal or vertical orientation, as the
            // report would use them.
            setup.fonts = LoadItemFonts(EnvFontRecord::FromSqlRecord(font.record()), setup.style.HoriVerti, {}).fonts;
            // AddressAndSender, so the address items and the sender block are laid out together
            // and can be checked against each other.
            setup.options.SignPrintRadioGroup = qint32(PrintContent::AddressAndSender);
            setup.sender = block;
            ReportRenderer report;
            QVERIFY(report.setUp(setup, {LongAddressRow()}));
            const QString name = setup.style.EnvelopeName;
            // The frame must lie inside the label rectangle from the origin to the style's size in
            // millimetres. The style name goes into the failure message.
            QVERIFY2(QRectF(QPointF(0, 0), LabelSizeMm(setup.style)).contains(frame), qPrintable(name));
            for (const PrintedItemRect &item : PrintedItemRects(report, LongAddressRow())) {
                // Each printed item, paired with the sender frame, is passed to FirstOverlap. An
                // empty result means the two do not overlap.
                const QString overlap = FirstOverlap({item, {QStringLiteral("署名"), frame}});
                QVERIFY2(overlap.isEmpty(), qPrintable(name + u' ' + overlap));
            }
            checked << name;
        }
        // Exactly five starter styles must have been checked, so adding or dropping a seeded style
        // shows up here.
        QCOMPARE(checked.size(), 5);

        // Laid out as the report lays it out: at 1200 dpi, in the frame less its text margins.
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 1200 / 25.4 ≈ 47.24 px per mm, about 47244 dots per metre once rounded for the device.
        const double pxPerMm = 1200 / 25.4;
        device.setDotsPerMeterX(int(std::lround(pxPerMm * 1000)));
        device.setDotsPerMeterY(int(std::lround(pxPerMm * 1000)));
        QTextDocument text;
        // The document measures its fonts on this 1200 dpi device, so the text sizes match the
        // report's and not the screen's.
        text.documentLayout()->setPaintDevice(&device);
        text.setDocumentMargin(0);
        text.setHtml(block.Html);
        // The frame width less the left margin on both sides. A 60 mm frame with a 5 mm margin,
        // for example, would leave 50 mm.
        text.setTextWidth((block.FWidth - 2 * block.TLeft) * pxPerMm);
        // The laid-out height in pixels, converted back to millimetres by dividing by px per mm.
        const double textHeightMm = text.size().height() / pxPerMm;
        // The top margin plus the text height must fit in the frame height. Otherwise the last
        // line would print outside the frame.
        QVERIFY2(block.TTop + textHeightMm <= block.FHeight, qPrintable(QString::number(textHeightMm)));
        // Two address lines, broken where the text breaks them, and the name on one line.
        QCOMPARE(text.firstBlock().layout()->lineCount(), 2);
        // The name paragraph must fit on one line at this width.
        QCOMPARE(text.lastBlock().layout()->lineCount(), 1);
    }

    // In both rows the first value is the paper height less 100 mm (235 → 135, 148 → 48). The
    // remaining values are checked as given.
    void newBlockGeometry_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        QTest::addColumn<SignatureGeometry>("expected");
        QTest::newRow("長形3号") << 235.0 << 120.0 << SignatureGeometry {135, 20, 80, 40, 3, 5};
        QTest::newRow("postcard") << 148.0 << 100.0 << SignatureGeometry {48, 20, 70, 40, 3, 5};
    }
    void newBlockGeometry()
    {
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(SignatureGeometry, expected);
        QCOMPARE(NewSignatureGeometry(paper(height, width)), expected);

        // The command puts that geometry on a new row with the template, owned by the user.
        QVERIFY(signatures().open());
        // Leaves the dataset in Insert with the computed geometry, the current user as owner and
        // the template as body, nothing posted yet.
        QVERIFY(m_life->ActionNewSignAppend(paper(height, width)));
        QCOMPARE(signatures().state(), DatasetState::Insert);
        // The first new row in this database gets counter 1 in its title.
        QCOMPARE(signatures().value(QStringLiteral("Title")).toString(), QStringLiteral("New(1)_タイトルを入力"));
        QCOMPARE(signatures().value(QStringLiteral("FTop")).toDouble(), expected.FTop);
        QCOMPARE(signatures().value(QStringLiteral("FLeft")).toDouble(), expected.FLeft);
        QCOMPARE(signatures().value(QStringLiteral("FWidth")).toDouble(), expected.FWidth);
        QCOMPARE(signatures().value(QStringLiteral("FHeight")).toDouble(), expected.FHeight);
        QCOMPARE(signatures().value(QStringLiteral("UserName")).toString(), Alice);
        QVERIFY(signatures().value(QStringLiteral("FPrint")).toBool());
        QCOMPARE(signatures().value(QStringLiteral("SignatureImage")).toByteArray(),
            ShippedFileContent(NewSignatureTemplateFileName));
        // Posted so the second append sees one New row and takes counter 2. It is then cancelled,
        // so no insert is left pending.
        QVERIFY(signatures().post());
        QVERIFY(m_life->ActionNewSignAppend(paper(height, width)));
        QCOMPARE(signatures().value(QStringLiteral("Title")).toString(), QStringLiteral("New(2)_タイトルを入力"));
        QVERIFY(signatures().cancel());
    }

    // An older installation's RTF template stays in use; without it the shipped one.
    void newBlockTemplate()
    {
        // With no older RTF file in SqlDir, the shipped template is used. After the fixture is
        // written under the older file name, its bytes are returned unchanged.
        QCOMPARE(NewSignatureTemplate(), ShippedFileContent(NewSignatureTemplateFileName));
        QFile old(QDir(SqlDir).filePath(NewSignatureRtfFileName));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(fixture(QStringLiteral("formatted.rtf")));
        old.close();
        QCOMPARE(NewSignatureTemplate(), fixture(QStringLiteral("formatted.rtf")));
    }

    // The paper is 100 mm wide. Keeping width: left = (100 − 80) / 2 = 10. Keeping margin: width =
    // 100 − 2 × 15 = 70.
    void centring_data()
    {
        QTest::addColumn<bool>("keepWidth");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("expected");
        QTest::newRow("幅優先") << true << 20.0 << 80.0 << QStringLiteral("FLeft") << 10.0;
        QTest::newRow("余白優先") << false << 15.0 << 60.0 << QStringLiteral("FWidth") << 70.0;
    }
    void centring()
    {
        QFETCH(bool, keepWidth);
        QFETCH(double, left);
        QFETCH(double, width);
        QFETCH(QString, column);
        QFETCH(double, expected);
        const int id = addBlock(QStringLiteral("中央"), Alice, false, QStringLiteral("2026-02-01 00:00:00.000"));
        openAt(id);
        QVERIFY(signatures().edit());
        QVERIFY(signatures().setValue(QStringLiteral("FLeft"), left));
        QVERIFY(signatures().setValue(QStringLiteral("FWidth"), width));
        // 100 is the paper width given to whichever centring command the row picks.
        QVERIFY(keepWidth ? m_life->ActionSignCenterringW(100) : m_life->ActionSignCenterringL(100));
        QCOMPARE(signatures().value(column).toDouble(), expected);
    }

    // Alice's Fixed block: Bob can neither change nor delete it; his copy is his own.
    void fixedBlockOfAnotherUser()
    {
        // Alice creates and fixes the block, then the login switches to Bob before the row is
        // opened.
        const int id = addBlock(QStringLiteral("本社_挨拶"), Alice, true, QStringLiteral("2026-02-01 00:00:00.000"));
        setLogin(Bob);
        openAt(id);
        // Refused edit: the dataset stays in Browse and one warning is shown.
        QVERIFY(!signatures().edit());
        QCOMPARE(signatures().state(), DatasetState::Browse);
        QCOMPARE(dialogs().messages(), QStringList {FixedSignatureEditMessage});
        QCOMPARE(dialogs().calls.last().kind, MsgKind::Warning);
        // Moving is refused as well, and the stored top stays at 50 from addBlock.
        QVERIFY(!m_life->MoveFrameTo(10, 10));
        QCOMPARE(stored(id, QStringLiteral("FTop")).toDouble(), 50.0);
        // Bob also cannot clear the Fixed mark on Alice's block.
        QVERIFY(!m_life->SetFixed(false));

        // Delete: the first question ends it on Abort; on Ignore the delete rule still refuses.
        dialogs().calls.clear();
        // Abort on the first question ends the delete there, with only that one message shown.
        answer({MsgButton::Abort});
        QVERIFY(!m_life->ActionSignDelete());
        QCOMPARE(dialogs().messages(), QStringList {QStringLiteral("他の人が登録した書式の削除はできません")});
        dialogs().calls.clear();
        // Ignore goes on to the delete confirmation, Yes confirms it, and the foreign-delete rule
        // then refuses: three messages in order.
        answer({MsgButton::Ignore, MsgButton::Yes});
        QVERIFY(!m_life->ActionSignDelete());
        QCOMPARE(dialogs().messages(),
            (QStringList {QStringLiteral("他の人が登録した書式の削除はできません"),
                QStringLiteral("本社_挨拶 を削除してよろしいですか？"), ForeignSignatureDeleteMessage}));
        QCOMPARE(blockCount(), 2); // with the sample block

        // The copy is a new row owned by Bob, not fixed, with the "New(n)_" prefix. It keeps the
        // original's width and body, and it comes first in the newest-first list.
        QVERIFY(m_life->ActionSignCopyAppend());
        QCOMPARE(blockCount(), 3);
        QCOMPARE(signatures().value(QStringLiteral("Title")).toString(), QStringLiteral("New(1)_挨拶"));
        QCOMPARE(signatures().value(QStringLiteral("UserName")).toString(), Bob);
        QVERIFY(!signatures().value(QStringLiteral("Fixed")).toBool());
        QCOMPARE(signatures().currentRow(), 0); // the newest
        QCOMPARE(signatures().value(QStringLiteral("FWidth")).toDouble(), 60.0);
        QCOMPARE(signatures().value(QStringLiteral("SignatureImage")).toByteArray(), QByteArray("<p>text</p>"));
        // Bob can edit and post his own copy.
        QVERIFY(signatures().edit());
        QVERIFY(signatures().post());
    }

    // Two programs edit one block at once: the second post is refused with the reason, keeps
    // its edit, and the first one's values stay. Also on a computer far from the server's zone
    // (the test cluster runs in UTC), where the time that marks a change must still compare.
    void twoClientsEditTheSameBlock_data()
    {
        // An empty zone leaves the computer's own zone in place.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("this computer's zone") << QByteArray();
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
    }
    void twoClientsEditTheSameBlock()
    {
        QFETCH(QByteArray, zone);
        // Sets the time zone for this test; the ScopedTimeZone is a local, so its scope ends with
        // the test.
        const ScopedTimeZone inZone(zone);
        const int id = addBlock(QStringLiteral("共有"), Alice, false, QStringLiteral("2026-02-01 00:00:00.000"));
        // Two separate database objects with their own connection names, each with its own
        // signature dataset reading the same row.
        TAtenaDB first(QStringLiteral("first client")), second(QStringLiteral("second client"));
        QVERIFY(first.StartUp());
        QVERIFY(second.StartUp());
        SignatureRules firstRules(first), secondRules(second);
        SignatureLifecycle firstLife(first, firstRules, dialogs()), secondLife(second, secondRules, dialogs());
        // Both clients read the row before either changes it, so both hold the same original
        // reading.
        for (TAtenaDB *client : {&first, &second}) {
            client->SignatureQ->setSql(SignatureQSql);
            QVERIFY(client->SignatureQ->open());
            QVERIFY(client->SignatureQ->locate(QStringLiteral("ID"), id));
        }
        // Both start an edit: the first moves the frame to (10, 11), the second to (20, 21).
        QVERIFY(firstLife.MoveFrameTo(10, 11));
        QVERIFY(secondLife.MoveFrameTo(20, 21));
        // Yes answers the save question that ActionSignPost asks.
        answer({MsgButton::Yes});
        QVERIFY(firstLife.ActionSignPost(QStringLiteral("<p>first</p>")));
        dialogs().calls.clear();
        answer({MsgButton::Yes});
        // The second client's reading is older than the first client's post, so the post is
        // refused. The reason is both shown and returned.
        const DataResult refused = secondLife.ActionSignPost(QStringLiteral("<p>second</p>"));
        QVERIFY(!refused);
        QCOMPARE(refused.message, RowChangedElsewhereMessage);
        QCOMPARE(dialogs().messages().last(), RowChangedElsewhereMessage);
        // The second client stays in edit, so its unsaved values are not lost, while the stored
        // row keeps the first client's values.
        QVERIFY(second.SignatureQ->isEditing());
        QCOMPARE(stored(id, QStringLiteral("FTop")).toDouble(), 10.0);
        QCOMPARE(stored(id, QStringLiteral("FLeft")).toDouble(), 11.0);
        QCOMPARE(stored(id, QStringLiteral("SignatureImage")).toByteArray(), QByteArray("<p>first</p>"));

        // Read again, the second client's change goes through, and the first one's next edit
        // from its old reading is the stale one.
        QVERIFY(second.SignatureQ->cancel());
        // After cancelling, refresh reads the first client's values, so FTop is 10 before the new
        // move.
        QVERIFY(second.SignatureQ->refresh());
        QCOMPARE(second.SignatureQ->value(QStringLiteral("FTop")).toDouble(), 10.0);
        QVERIFY(secondLife.MoveFrameTo(20, 21));
        QVERIFY(second.SignatureQ->post());
        QCOMPARE(stored(id, QStringLiteral("FTop")).toDouble(), 20.0);
        QVERIFY(firstLife.MoveFrameTo(30, 31));
        // The first client still holds its reading from before the second post, so its post is now
        // refused and the stored top stays 20.
        QCOMPARE(first.SignatureQ->post().message, RowChangedElsewhereMessage);
        QCOMPARE(stored(id, QStringLiteral("FTop")).toDouble(), 20.0);
    }

    // A block without creator (older databases) is everybody's to change and delete.
    void emptyCreatorEditableByAnyone()
    {
        // An invalid QVariant stores a NULL creator.
        const int id = addBlock(QStringLiteral("共用"), QVariant(), false, QStringLiteral("2026-02-01 00:00:00.000"));
        setLogin(Bob);
        openAt(id);
        QVERIFY(m_life->MoveFrameTo(12, 14));
        QVERIFY(signatures().post());
        QCOMPARE(stored(id, QStringLiteral("FTop")).toDouble(), 12.0);
        // With no creator, the creator-only flags cannot be edited by anyone, although the frame
        // can be moved.
        QVERIFY(!m_rules->CurrentCreatorFlagsEditable());
        answer({MsgButton::Yes});
        QVERIFY(m_life->ActionSignDelete());
        // Only the confirmation question appears; no ownership warning comes before it.
        QCOMPARE(dialogs().messages(), QStringList {QStringLiteral("共用 を削除してよろしいですか？")});
        // An invalid value means the row is gone from the table.
        QVERIFY(!stored(id, QStringLiteral("ID")).isValid());
    }

    // The Fixed lock holds for the creator too, until the creator clears the box.
    void fixedLockHoldsForCreator()
    {
        const int id = addBlock(QStringLiteral("自分"), Alice, true, QStringLiteral("2026-02-01 00:00:00.000"));
        openAt(id);
        // Alice is the creator, so her flags are editable, yet every change below is refused while
        // Fixed is set.
        QVERIFY(m_rules->CurrentCreatorFlagsEditable());
        QVERIFY(!m_life->MoveFrameTo(10, 10));
        QVERIFY(!m_life->ResizeFrame(10, 10));
        QVERIFY(!m_life->ActionSignCenterringW(100));
        QVERIFY(!m_life->SetText(QStringLiteral("<p>x</p>")));
        QCOMPARE(signatures().value(QStringLiteral("FTop")).toDouble(), 50.0);
        // A fixed block makes the text read-only and disables delete.
        QVERIFY(SignatureLockFor(true).textReadOnly && !SignatureLockFor(true).deleteEnabled);

        // Clearing Fixed lifts the lock, so the next move goes through and is posted with Fixed
        // stored as 0.
        QVERIFY(m_life->SetFixed(false));
        QVERIFY(m_life->MoveFrameTo(10, 11));
        QVERIFY(signatures().post());
        QCOMPARE(stored(id, QStringLiteral("FLeft")).toDouble(), 11.0);
        QCOMPARE(stored(id, QStringLiteral("Fixed")).toInt(), 0);
    }

    // "登録" asks, stores the editor's text and the time; "ｷｬﾝｾﾙ" asks before dropping a change.
    void storeAndCancel()
    {
        const int id = addBlock(QStringLiteral("登録"), Alice, false, QStringLiteral("2020-01-01 00:00:00.000"));
        openAt(id);
        // The spy counts state-display signals, so the check below proves a move announces the
        // edit state.
        QSignalSpy states(m_rules.get(), &SignatureRules::stateDisplayChanged);
        QVERIFY(m_life->MoveFrameTo(33, 44));
        QVERIFY(states.count() >= 1);
        QCOMPARE(m_rules->CurrentStateDisplay().postCancelEnabled, true);

        // No on the discard question keeps the edit and its values.
        answer({MsgButton::No});
        QVERIFY(!m_life->ActionSignCancel());
        QVERIFY(signatures().isEditing());
        QCOMPARE(dialogs().messages().last(), DiscardSignatureEditMessage);

        // Cancel on the save question stores nothing and keeps the edit.
        answer({MsgButton::Cancel});
        QVERIFY(!m_life->ActionSignPost(QStringLiteral("<p>neu</p>")));
        QCOMPARE(dialogs().messages().last(), QStringLiteral("署名 登録 を保存します"));
        QVERIFY(signatures().isEditing());

        // One second back, so a stamp taken within the same second still compares as not earlier.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        answer({MsgButton::Yes});
        QVERIFY(m_life->ActionSignPost(QStringLiteral("<p>neu</p>")));
        QCOMPARE(signatures().state(), DatasetState::Browse);
        QCOMPARE(stored(id, QStringLiteral("FTop")).toDouble(), 33.0);
        QCOMPARE(stored(id, QStringLiteral("SignatureImage")).toByteArray(), QByteArray("<p>neu</p>"));
        // The stored stamp is read as ISO text with milliseconds and must not be earlier than the
        // moment before the post.
        QVERIFY(QDateTime::fromString(stored(id, QStringLiteral("RegisteredDate")).toString(), Qt::ISODateWithMs)
            >= before);

        // A new move after the post, then Yes on the discard question, brings back the posted top
        // of 33.
        QVERIFY(m_life->MoveFrameTo(1, 2));
        answer({MsgButton::Yes});
        QVERIFY(m_life->ActionSignCancel());
        QCOMPARE(signatures().value(QStringLiteral("FTop")).toDouble(), 33.0);
    }

    // Title clicks: ascending, descending, then back to the newest first.
    void titleSortCycle()
    {
        // Inserted out of date order, so newest first gives c, a, b, with the sample block's date
        // placing it last.
        addBlock(QStringLiteral("b"), Alice, false, QStringLiteral("2026-03-01 00:00:00.000"));
        addBlock(QStringLiteral("c"), Alice, false, QStringLiteral("2026-03-03 00:00:00.000"));
        addBlock(QStringLiteral("a"), Alice, false, QStringLiteral("2026-03-02 00:00:00.000"));
        QVERIFY(signatures().open());
        // The list SQL is split into its base query and its default sort clause, which the resorts
        // build on.
        const SignatureListQuery query = AnalyseSignatureListQuery(signatures().sql());
        // The sort clause is compared exactly, including its double space.
        QCOMPARE(query.SignatureSort0, QStringLiteral("order by  registereddate desc"));
        const QStringList newest
            = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("見本_差出人")};
        QCOMPARE(listedTitles(), newest);
        QVERIFY(signatures().locate(QStringLiteral("Title"), QStringLiteral("a")));

        // Given the current arrow, each call moves one step along None → Ascending → Descending →
        // None. It returns the new arrow, whether a sort ran, and the query text it used.
        StyleListResort r
            = m_life->ResortList(QStringLiteral("Title"), TitleArrow::None, query.SignatureSQL1, query.SignatureSort0);
        QVERIFY(r.sorted);
        QCOMPARE(r.arrow, TitleArrow::Ascending);
        QCOMPARE(listedTitles(),
            (QStringList {
                QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("見本_差出人")}));
        // The row that was current before the resort is still current afterwards.
        QCOMPARE(signatures().value(QStringLiteral("Title")).toString(), QStringLiteral("a")); // same row
        r = m_life->ResortList(QStringLiteral("Title"), r.arrow, query.SignatureSQL1, query.SignatureSort0);
        QCOMPARE(r.arrow, TitleArrow::Descending);
        // In descending order the sample's title comes before the ASCII titles.
        QCOMPARE(listedTitles().first(), QStringLiteral("見本_差出人"));
        r = m_life->ResortList(QStringLiteral("Title"), r.arrow, query.SignatureSQL1, query.SignatureSort0);
        QCOMPARE(r.arrow, TitleArrow::None);
        QCOMPARE(listedTitles(), newest);
        // Back at None, the query again ends with the default newest-first clause.
        QVERIFY(r.queryText.endsWith(query.SignatureSort0));
    }

    void cornerResize()
    {
        SetScreenScale(PrintImageScale(96));
        SignatureResize resize;
        // With the corner at (300, 200), a press 20 px to its left is refused. A press 10 px from
        // it in both axes is accepted unless the block is Fixed.
        QVERIFY(!resize.press(QPoint(280, 181), 300, 200, 80, 40, false)); // 20 px away
        QVERIFY(!resize.press(QPoint(290, 190), 300, 200, 80, 40, true)); // Fixed
        QVERIFY(resize.press(QPoint(290, 190), 300, 200, 80, 40, false));
        // 38 px at 96 dpi are 10.05 mm: whole millimetres.
        const auto [w, h] = resize.sizeAt(QPoint(290 + 38, 190 - 38));
        QCOMPARE(w, 90.0);
        QCOMPARE(h, 30.0);
    }

    // Stored, read back from the database and printed: each line keeps its size and weight.
    void storeReloadPrint()
    {
        // The test skips when pdftotext is not on the PATH.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils is not installed");
        // The typed document holds a 24 pt bold name line, then a 9 pt address line.
        QFont font(QStringLiteral("ＭＳ 明朝"));
        QTextDocument typed;
        typed.setDefaultFont(font);
        QTextCursor cursor(&typed);
        QTextCharFormat big;
        big.setFontPointSize(24);
        big.setFontWeight(QFont::Bold);
        QTextCharFormat small;
        small.setFontPointSize(9);
        cursor.insertText(QStringLiteral("差出太郎"), big);
        // The new block starts with the small format, so the address paragraph is set at 9 pt.
        cursor.insertBlock(QTextBlockFormat(), small);
        cursor.insertText(QStringLiteral("千代田区霞が関"), small);

        const EnvelopeStyleRecord postcard = paper(148, 100);
        QVERIFY(signatures().open());
        // Created and saved through the lifecycle, then closed and reopened, so the block is read
        // back from the database and not taken from the editor.
        QVERIFY(m_life->ActionNewSignAppend(postcard));
        answer({MsgButton::Yes});
        QVERIFY(m_life->ActionSignPost(typed.toHtml()));
        const QString title = signatures().value(QStringLiteral("Title")).toString();
        signatures().close();
        QVERIFY(signatures().open());
        QVERIFY(signatures().locate(QStringLiteral("Title"), title));

        ReportSetup setup;
        setup.style = postcard;
        // SenderOnly with a row carrying SenderOnlyLineNo, so only the sender block is printed.
        setup.options.SignPrintRadioGroup = int(PrintContent::SenderOnly);
        setup.sender = CurrentSenderBlock(signatures());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sender.pdf"));
        AddressRecord senderRow;
        senderRow.LineNo = SenderOnlyLineNo;
        QVERIFY(RenderToPdf(pdf, setup, {senderRow}).ok);

        // The same words set by Qt alone at 10 pt give poppler's box height per point.
        // The same words set by Qt alone: at 10 pt for poppler's box height per point, and at
        // 24 pt regular and bold for the ink a weight leaves.
        const QString calibration = dir.filePath(QStringLiteral("calibration.pdf"));
        {
            // Drawn in the writer's device units, with the lines spaced apart so pdftotext reports
            // each as its own word.
            QPdfWriter writer(calibration);
            QPainter painter(&writer);
            QFont ten = font;
            ten.setPointSizeF(10);
            painter.setFont(ten);
            painter.drawText(QPointF(500, 1000), QStringLiteral("差出太郎"));
            QFont regular = font;
            regular.setPointSizeF(24);
            painter.setFont(regular);
            painter.drawText(QPointF(500, 2500), QStringLiteral("差出太郎"));
            QFont bold = regular;
            bold.setBold(true);
            painter.setFont(bold);
            painter.drawText(QPointF(500, 4500), QStringLiteral("差出太郎"));
            QFont small = font;
            small.setPointSizeF(9);
            painter.setFont(small);
            painter.drawText(QPointF(500, 6000), QStringLiteral("千代田区霞が関"));
            small.setBold(true);
            painter.setFont(small);
            painter.drawText(QPointF(500, 7000), QStringLiteral("千代田区霞が関"));
        }
        // The three calibration copies of the name, sorted top to bottom: 10 pt, 24 pt regular, 24
        // pt bold.
        const QList<PdfWord> reference = pdfWords(calibration);
        QList<PdfWord> calibrated;
        for (const PdfWord &word : reference) {
            if (word.text == QStringLiteral("差出太郎"))
                calibrated.append(word);
        }
        QCOMPARE(calibrated.size(), 3);
        std::sort(calibrated.begin(), calibrated.end(),
            [](const PdfWord &a, const PdfWord &b) { return a.box.top() < b.box.top(); });
        // Box height per point of font size. A 13 pt box at 10 pt would give 1.3, and a 31.2 pt
        // box would then read as 24.
        const double perPoint = calibrated.at(0).box.height() / 10;

        const QList<PdfWord> words = pdfWords(pdf);
        const auto name = findWord(words, QStringLiteral("差出太郎"));
        const auto address = findWord(words, QStringLiteral("千代田区霞が関"));
        QVERIFY(name && address);
        // Each printed line's size, recovered through the calibration, must be within half a point
        // of the typed size.
        QVERIFY2(std::abs(name->box.height() / perPoint - 24) <= 0.5, qPrintable(QString::number(name->box.height())));
        QVERIFY(std::abs(address->box.height() / perPoint - 9) <= 0.5);
        // Bold: the 24 pt line leaves the ink of the bold face, the 9 pt line that of the regular one.
        const double ink = inkIn(pdf, name->box);
        // The reference ink of the regular and the bold 24 pt calibration names, each counted in
        // its own box.
        const double regularInk = inkIn(calibration, calibrated.at(1).box);
        const double boldInk = inkIn(calibration, calibrated.at(2).box);
        // Bold must leave at least 10 % more ink than regular. Otherwise the nearer-to-bold
        // comparison below would decide nothing.
        QVERIFY2(boldInk > regularInk * 1.1, qPrintable(QStringLiteral("%1 %2").arg(boldInk).arg(regularInk)));
        QVERIFY2(std::abs(ink - boldInk) < std::abs(ink - regularInk),
            qPrintable(QStringLiteral("%1 %2 %3").arg(ink).arg(boldInk).arg(regularInk)));
        // The bold calibration line may come back in pieces; its box is the regular one's, lower.
        QList<PdfWord> smallLines;
        // Every word starting with the address text, so both calibration lines are found and then
        // sorted top to bottom.
        for (const PdfWord &word : reference) {
            if (word.text.startsWith(QStringLiteral("千代田区")))
                smallLines.append(word);
        }
        QCOMPARE(smallLines.size(), 2);
        std::sort(smallLines.begin(), smallLines.end(),
            [](const PdfWord &a, const PdfWord &b) { return a.box.top() < b.box.top(); });
        // The second line's box is replaced by the first line's box moved down by the difference
        // between their tops, so both counts cover an area of the same size.
        smallLines[1].box = smallLines.at(0).box.translated(0, smallLines.at(1).box.top() - smallLines.at(0).box.top());
        // The printed 9 pt address must be nearer in ink to the regular calibration line than to
        // the bold one.
        const double smallInk = inkIn(pdf, address->box);
        QVERIFY(std::abs(smallInk - inkIn(calibration, smallLines.at(0).box))
            < std::abs(smallInk - inkIn(calibration, smallLines.at(1).box)));
        // At its place: the frame's left (20 mm) plus the text margin (5 mm), on the postcard.
        const double pointsPerMm = 72 / 25.4;
        QVERIFY(std::abs(name->box.left() / pointsPerMm - 25) <= 0.5);
        // The name must start no higher than the frame top (48 mm on the postcard) plus the 3 mm
        // top margin, with half a millimetre of tolerance.
        QVERIFY(name->box.top() / pointsPerMm >= 48 + 3 - 0.5);
        // The address line must come below the name line.
        QVERIFY(address->box.top() > name->box.bottom() - 0.5);
    }
};

// Laying out rich text needs the GUI application's font database.
QTEST_MAIN(TestSignature)
#include "tst_signature.moc"
