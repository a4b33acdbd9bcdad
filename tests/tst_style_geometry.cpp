/*
 * Qt Test checks of the geometry worked out from an envelope style record: label sizes and cut
 * counts, which label cell a print index lands in, cut lines, zip digit centres, pixel layouts,
 * drag rounding and printed positions with a correction. It also checks that style and font
 * records round-trip through a SQLite database built from the schema. Small helpers build a
 * minimal record and pull coordinates out of line lists. Many tests change the process-wide screen
 * scale through SetScreenScale, so init saves the scale before each test function and cleanup puts
 * it back after it. Each data-driven slot pairs with a _data slot whose column names its QFETCH
 * and QTEST calls must match.
 */
#include "common/screen_scale.h"
#include "data/database.h"
#include "data/schema.h"
#include "style/style_geometry.h"
#include "style/style_record.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
// Registers LabelCell so it can be a QTest data column and be carried through QVariant in
// labelOrderAcross_data.
Q_DECLARE_METATYPE(LabelCell)

namespace {

// Sets only the size and the counts; every other field keeps the record's default value, and tests
// set margins on the copy afterwards.
EnvelopeStyleRecord sheet(double width, double height, int columns, int rows)
{
    EnvelopeStyleRecord style;
    style.EnveloWidth = width;
    style.EnveloHeight = height;
    style.ColCount = columns;
    style.RowCount = rows;
    return style;
}

// Uses an absolute tolerance because expected values such as 297.4 / 6 are computed here and may
// differ in the last bits from the library's own arithmetic; the zip test widens it for
// single-precision fields.
bool near(double actual, double expected, double tolerance = 1e-9)
{
    return std::abs(actual - expected) <= tolerance;
}

// Keeps only lines whose ends share an x, tested with exact equality, in their original order so
// callers can check the sequence.
QList<double> verticalXs(const QList<QLineF> &lines)
{
    QList<double> xs;
    for (const QLineF &line : lines)
        if (line.x1() == line.x2())
            xs.append(line.x1());
    return xs;
}

QList<double> horizontalYs(const QList<QLineF> &lines)
{
    QList<double> ys;
    for (const QLineF &line : lines)
        if (line.y1() == line.y2())
            ys.append(line.y1());
    return ys;
}

QStringList tableColumns(Database &db, const QString &table)
{
    QStringList names;
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next())
        names.append(q.value(1).toString());
    return names;
}

} // namespace

// QTest runs the private slots in declaration order. It calls init before each of them and cleanup
// after each.
class TestStyleGeometry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void calculatedFields_data();
    void calculatedFields();
    void emptyCountsInStoredRow();

    void recordColumnsAreTheTableColumns();
    void recordRoundTripThroughDatabase();
    void fontRecordRoundTripThroughDatabase();
    void recordReadsFoldedNamesAndNulls();

    void labelsOnSheet_data();
    void labelsOnSheet();
    void labelPrintOrder_data();
    void labelPrintOrder();
    void labelOrderAcross_data();
    void labelOrderAcross();

    void cutLines_data();
    void cutLines();
    void cutLineRightEdgesRunBetweenWholeMillimetres();
    void cutLinesInPixels();

    void zipDigitCentres();

    void screenScales();
    void paperImageLayout();
    void zipBoxImage();
    void gridLines();

    void dragToMillimetres_data();
    void dragToMillimetres();
    void layoutAndPaperDrag_data();
    void layoutAndPaperDrag();

    void printedPositions_data();
    void printedPositions();
    void printedPageWithCorrection();

private:
    // The screen scale that was current before the running test function, restored by cleanup.
    ScreenScale m_savedScale;
};

void TestStyleGeometry::init()
{
    m_savedScale = CurrentScreenScale();
}

void TestStyleGeometry::cleanup()
{
    SetScreenScale(m_savedScale);
}

void TestStyleGeometry::calculatedFields_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("leftMargin");
    QTest::addColumn<double>("rightMargin");
    QTest::addColumn<double>("columnSpace");
    QTest::addColumn<double>("topMargin");
    QTest::addColumn<double>("bottomMargin");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<double>("labelHeight");
    QTest::addColumn<int>("numOfCut");
    QTest::addColumn<bool>("isLabel");

    // Width 210.4 gives 105 = 210 / 2, so the sheet width is rounded to whole millimetres before
    // dividing, while 297.4 is divided as is (≈ 49.5667); cuts are 2 × 6 = 12.
    QTest::newRow("2x6, width rounded, height not")
        << 210.4 << 297.4 << 2 << 6 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 105.0 << 297.4 / 6 << 12 << true;
    // This row and the next show the rounding is half to even: 100.5 becomes 100 and 101.5 becomes
    // 102.
    QTest::newRow("100.5 wide enters as 100")
        << 100.5 << 148.0 << 1 << 1 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 100.0 << 148.0 << 1 << false;
    QTest::newRow("101.5 wide enters as 102")
        << 101.5 << 148.0 << 1 << 1 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 102.0 << 148.0 << 1 << false;
    // Width (210 − 8.4 − 3.3 − 2.5) / 2 = 97.9 keeps its fraction, because only the sheet width is
    // rounded; height (297 − 10 − 11) / 6 = 46.
    QTest::newRow("margins and gap") << 210.0 << 297.0 << 2 << 6 << 8.4 << 3.3 << 2.5 << 10.0 << 11.0
                                     << (210 - 8.4 - 3.3 - 2.5) / 2 << 46.0 << 12 << true;
    // In this table IsLabel is false only for the 1 × 1 sheets, even the zero-count rows report
    // true.
    QTest::newRow("1x10 is a label sheet")
        << 100.0 << 250.0 << 1 << 10 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 100.0 << 25.0 << 10 << true;
    QTest::newRow("3x1 is a label sheet")
        << 210.0 << 40.0 << 3 << 1 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 70.0 << 40.0 << 3 << true;
    // A zero count gives zero width, height and cuts instead of dividing by zero.
    QTest::newRow("no columns") << 210.0 << 297.0 << 0 << 6 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0
                                << true;
    QTest::newRow("no rows") << 210.0 << 297.0 << 2 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0 << true;
}

void TestStyleGeometry::calculatedFields()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, columns);
    QFETCH(int, rows);
    EnvelopeStyleRecord style = sheet(width, height, columns, rows);
    QFETCH(double, leftMargin);
    QFETCH(double, rightMargin);
    QFETCH(double, columnSpace);
    QFETCH(double, topMargin);
    QFETCH(double, bottomMargin);
    style.LeftMargin = leftMargin;
    style.RightMargin = rightMargin;
    style.ColumnSpace = columnSpace;
    style.TopMargin = topMargin;
    style.BottomMargin = bottomMargin;

    QFETCH(double, labelWidth);
    QFETCH(double, labelHeight);
    // On failure the message prints the actual value to 17 significant digits so a near miss shows
    // its last bits.
    QVERIFY2(near(LabelWidth(style), labelWidth), qPrintable(QString::number(LabelWidth(style), 'g', 17)));
    QVERIFY2(near(LabelHeight(style), labelHeight), qPrintable(QString::number(LabelHeight(style), 'g', 17)));
    QTEST(NumOfCut(style), "numOfCut");
    QTEST(IsLabel(style), "isLabel");
}

void TestStyleGeometry::emptyCountsInStoredRow()
{
    // An int-typed QVariant with no value, the way a SQL NULL comes back; FromMap reads it as 0
    // columns, which then gives zero sizes and cuts.
    const QVariant null(QMetaType::fromType<int>());
    const EnvelopeStyleRecord noColumns = EnvelopeStyleRecord::FromMap({{QStringLiteral("EnveloWidth"), 210.0},
        {QStringLiteral("EnveloHeight"), 297.0}, {QStringLiteral("ColCount"), null}, {QStringLiteral("RowCount"), 6}});
    QCOMPARE(noColumns.ColCount, 0);
    QCOMPARE(LabelWidth(noColumns), 0.0);
    QCOMPARE(LabelHeight(noColumns), 0.0);
    QCOMPARE(NumOfCut(noColumns), 0);

    // A row lacking the columns altogether keeps a new row's 1 × 1.
    const EnvelopeStyleRecord partial = EnvelopeStyleRecord::FromMap({{QStringLiteral("EnveloWidth"), 100.0}});
    QCOMPARE(NumOfCut(partial), 1);
    QCOMPARE(LabelWidth(partial), 100.0);
}

// Compares the two lists in order, so the record's column list must match the schema's names and
// declaration order exactly.
void TestStyleGeometry::recordColumnsAreTheTableColumns()
{
    // The temporary directory and the database file inside it are removed when dir goes out of
    // scope; each test also uses its own connection name.
    QTemporaryDir dir;
    Database db(QStringLiteral("geometry-columns"));
    QVERIFY(db.createSqlite(dir.filePath(QStringLiteral("a.db"))));
    QVERIFY(CreateDatabaseFromSchema(db));
    QCOMPARE(EnvelopeStyleRecord::ColumnNames(), tableColumns(db, QStringLiteral("EnvelopeStyle")));
    QCOMPARE(EnvFontRecord::ColumnNames(), tableColumns(db, QStringLiteral("EnvFont")));
}

void TestStyleGeometry::recordRoundTripThroughDatabase()
{
    QTemporaryDir dir;
    Database db(QStringLiteral("geometry-roundtrip"));
    QVERIFY(db.createSqlite(dir.filePath(QStringLiteral("a.db"))));
    QVERIFY(CreateDatabaseFromSchema(db));

    // Reads a row seeded by CreateDatabaseFromSchema, so the expected values below depend on that
    // seed data.
    QSqlQuery q = db.select(QStringLiteral("SELECT * FROM EnvelopeStyle WHERE EnvelopeName = :Name"),
        {{QStringLiteral("Name"), QStringLiteral("はがき 横書き")}});
    QVERIFY(q.next());
    EnvelopeStyleRecord style = EnvelopeStyleRecord::FromSqlRecord(q.record());
    QVERIFY(style.ID > 0);
    QCOMPARE(style.EnveloHeight, 148.0);
    // PostFrameLeft is a float field, so it is compared with 44.3f rather than the double 44.3.
    QCOMPARE(style.PostFrameLeft, 44.3f);
    QVERIFY(style.Hagaki);
    // NULL text and an unset date must stay null and invalid rather than turning into an empty
    // string or a default date.
    QVERIFY(style.UserName.isNull());
    QVERIFY(!style.RegisteredDate.isValid());
    // Going through the map form and back must give an equal record.
    QCOMPARE(EnvelopeStyleRecord::FromMap(style.ToMap()), style);

    // Changed values written back through bound parameters read back the same.
    style.EnvelopeName = QStringLiteral("はがき 'テスト'");
    style.Add1Top = 45.5;
    style.PostFrameWidthC = 47.8f;
    style.ColCount = 2;
    style.Fixed = true;
    style.UserName = QStringLiteral("tanaka");
    style.RegisteredDate = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6, 789));
    QStringList assignments;
    const QVariantMap values = style.ToMap();
    // Builds "Column = :Column" for every column but ID; ID is bound in the WHERE clause from the
    // same map, which also holds it.
    for (const QString &column : EnvelopeStyleRecord::ColumnNames())
        if (column != QStringLiteral("ID"))
            assignments.append(column + QStringLiteral(" = :") + column);
    QVERIFY(db.exec(QStringLiteral("UPDATE EnvelopeStyle SET ") + assignments.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ID = :ID"),
        values));

    QSqlQuery back
        = db.select(QStringLiteral("SELECT * FROM EnvelopeStyle WHERE ID = :ID"), {{QStringLiteral("ID"), style.ID}});
    QVERIFY(back.next());
    QCOMPARE(EnvelopeStyleRecord::FromSqlRecord(back.record()), style);
    // Dates are stored as text with milliseconds, in year-month-day order.
    QCOMPARE(
        back.record().value(QStringLiteral("RegisteredDate")).toString(), QStringLiteral("2024-03-09 14:05:06.789"));

    // WriteTo fills the fields a record has and leaves out the rest.
    QSqlRecord target = back.record();
    style.Add2Left = 33;
    // target came from SELECT *, so it has every column WriteTo can fill.
    style.WriteTo(target);
    QCOMPARE(target.value(QStringLiteral("Add2Left")).toDouble(), 33.0);
}

void TestStyleGeometry::fontRecordRoundTripThroughDatabase()
{
    QTemporaryDir dir;
    Database db(QStringLiteral("geometry-fonts"));
    QVERIFY(db.createSqlite(dir.filePath(QStringLiteral("a.db"))));
    QVERIFY(CreateDatabaseFromSchema(db));

    // Finds the font row of a seeded style through EnvID, matching the style by name.
    QSqlQuery q = db.select(QStringLiteral("SELECT f.* FROM EnvFont f JOIN EnvelopeStyle s ON s.ID = f.EnvID "
                                           "WHERE s.EnvelopeName = :Name"),
        {{QStringLiteral("Name"), QStringLiteral("はがき 縦書き")}});
    QVERIFY(q.next());
    EnvFontRecord fonts = EnvFontRecord::FromSqlRecord(q.record());
    // The font record is indexed by FontItem, and each entry carries a name, size, colour, style
    // and orientation.
    QCOMPARE(fonts[FontItem::PostCode].Name, QStringLiteral("Arial"));
    QCOMPARE(fonts[FontItem::Name1].Name, QStringLiteral("@ＭＳ Ｐ明朝"));
    QCOMPARE(fonts[FontItem::Name1].Size, 18);
    QCOMPARE(fonts[FontItem::Custcode].Color, QStringLiteral("clBlack"));

    fonts[FontItem::Add2].Style = 5;
    // Colours are kept as the text given, so any string value must survive the round trip
    // unchanged.
    fonts[FontItem::Add2].Color = QStringLiteral("$00123456");
    fonts[FontItem::Custcode].Orientation = 2700;
    fonts[FontItem::PostCode].Size = 13;
    QStringList assignments;
    for (const QString &column : EnvFontRecord::ColumnNames())
        if (column != QStringLiteral("ID"))
            assignments.append(column + QStringLiteral(" = :") + column);
    QVERIFY(db.exec(QStringLiteral("UPDATE EnvFont SET ") + assignments.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ID = :ID"),
        fonts.ToMap()));
    QSqlQuery back
        = db.select(QStringLiteral("SELECT * FROM EnvFont WHERE ID = :ID"), {{QStringLiteral("ID"), fonts.ID}});
    QVERIFY(back.next());
    QCOMPARE(EnvFontRecord::FromSqlRecord(back.record()), fonts);

    // A new row has no ID yet: it is written as NULL so the table numbers it.
    QVERIFY(EnvFontRecord().ToMap().value(QStringLiteral("ID")).isNull());
    QCOMPARE(EnvFontRecord()[FontItem::Add1].Name, QStringLiteral("ＭＳ Ｐ明朝"));
}

void TestStyleGeometry::recordReadsFoldedNamesAndNulls()
{
    // Keys differ in case from the field names, yet FromMap still matches them. The text "1" reads
    // as true, a date string without milliseconds parses, and a NULL double reads as 0.
    const EnvelopeStyleRecord style = EnvelopeStyleRecord::FromMap({
        {QStringLiteral("envelopename"), QStringLiteral("A4 12面")},
        {QStringLiteral("colcount"), 2},
        {QStringLiteral("POSTFRAMELEFT"), 44.3},
        {QStringLiteral("UserName"), QVariant(QMetaType::fromType<QString>())},
        {QStringLiteral("Add1Top"), QVariant(QMetaType::fromType<double>())},
        {QStringLiteral("Hagaki"), QStringLiteral("1")},
        {QStringLiteral("LastUseDateTime"), QStringLiteral("2023-12-31 23:59:58")},
    });
    QCOMPARE(style.EnvelopeName, QStringLiteral("A4 12面"));
    QCOMPARE(style.ColCount, 2);
    QCOMPARE(style.PostFrameLeft, 44.3f);
    QCOMPARE(style.Add1Top, 0.0);
    QVERIFY(style.Hagaki);
    QCOMPARE(style.LastUseDateTime, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));

    // The writing side keeps nulls: a null UserName, an unset ID and an invalid RegisteredDate all
    // come out as null values.
    const QVariantMap written = style.ToMap();
    QVERIFY(style.UserName.isNull());
    QVERIFY(written.value(QStringLiteral("UserName")).isNull());
    QVERIFY(written.value(QStringLiteral("ID")).isNull());
    QVERIFY(written.value(QStringLiteral("RegisteredDate")).isNull());
}

void TestStyleGeometry::labelsOnSheet_data()
{
    QTest::addColumn<EnvelopeStyleRecord>("style");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QRectF>("label");

    const EnvelopeStyleRecord a4 = sheet(210, 297, 2, 6);
    // 210 / 2 = 105 wide and 297 / 6 = 49.5 tall; the last cell (1, 5) starts at 105 across and 5
    // × 49.5 = 247.5 down.
    QTest::newRow("2x6 first") << a4 << 0 << 0 << QRectF(0, 0, 105, 49.5);
    QTest::newRow("2x6 last") << a4 << 1 << 5 << QRectF(105, 247.5, 105, 49.5);

    EnvelopeStyleRecord gap = sheet(210, 297, 2, 6);
    gap.LeftMargin = 8.4;
    gap.RightMargin = 4.0;
    gap.ColumnSpace = 2.5;
    gap.TopMargin = 10.5;
    gap.BottomMargin = 10.5;
    // (210 − 8.4 − 4.0 − 2.5) / 2 = 97.55; the height is (297 − 10.5 − 10.5) / 6 = 46, and column
    // 1 starts at 8.4 + 97.55 + 2.5 = 108.45.
    const double width = (210 - 8.4 - 4.0 - 2.5) / 2;
    QTest::newRow("second column after the gap")
        << gap << 1 << 2 << QRectF(8.4 + width + 2.5, 10.5 + 2 * 46.0, width, 46.0);

    QTest::newRow("postcard is one label") << sheet(100, 148, 1, 1) << 0 << 0 << QRectF(0, 0, 100, 148);
}

void TestStyleGeometry::labelsOnSheet()
{
    QFETCH(EnvelopeStyleRecord, style);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QRectF, label);
    const QRectF actual = LabelRectMm(style, column, row);
    QVERIFY2(near(actual.x(), label.x()) && near(actual.y(), label.y()) && near(actual.width(), label.width())
            && near(actual.height(), label.height()),
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));

    // Item positions count from the label's corner, so every label carries the same layout.
    style.Add1Left = 20.5;
    style.Add1Top = 11;
    // The offset is added to the label's corner unrounded, so 20.5 stays 20.5 on the sheet.
    const QPointF item = ItemPositionOnSheetMm(style, StyleItem::Add1, column, row);
    QVERIFY(near(item.x(), label.x() + 20.5) && near(item.y(), label.y() + 11));
}

void TestStyleGeometry::labelPrintOrder_data()
{
    // Index and sheet are 64-bit so long print runs do not overflow an int.
    QTest::addColumn<qint64>("index");
    QTest::addColumn<qint64>("sheet");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");

    // A 2x5 sheet fills the first column downward before the second.
    QTest::newRow("first") << qint64(0) << qint64(0) << 0 << 0;
    QTest::newRow("bottom of first column") << qint64(4) << qint64(0) << 0 << 4;
    QTest::newRow("top of second column") << qint64(5) << qint64(0) << 1 << 0;
    QTest::newRow("last on sheet") << qint64(9) << qint64(0) << 1 << 4;
    // 13 on a 10-label sheet is sheet 1, remainder 3, which falls in column 0 (3 / 5) at row 3.
    QTest::newRow("next sheet") << qint64(13) << qint64(1) << 0 << 3;
}

void TestStyleGeometry::labelOrderAcross_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<LabelCell>("down");
    QTest::addColumn<LabelCell>("across");

    // A 3 × 8 sheet: the fifth label is row 5, column 1 down the columns; row 2, column 2
    // across the rows.
    QTest::newRow("fifth") << qint64(4) << LabelCell {0, 0, 4} << LabelCell {0, 1, 1};
    QTest::newRow("first") << qint64(0) << LabelCell {0, 0, 0} << LabelCell {0, 0, 0};
    QTest::newRow("end of the first row") << qint64(2) << LabelCell {0, 0, 2} << LabelCell {0, 2, 0};
    QTest::newRow("last on sheet") << qint64(23) << LabelCell {0, 2, 7} << LabelCell {0, 2, 7};
    // 28 on a 24-label sheet is sheet 1, remainder 4: down gives column 4 / 8 = 0, row 4; across
    // gives row 4 / 3 = 1, column 4 % 3 = 1. LabelCell lists sheet, column, row.
    QTest::newRow("next sheet") << qint64(28) << LabelCell {1, 0, 4} << LabelCell {1, 1, 1};
}

void TestStyleGeometry::labelOrderAcross()
{
    QFETCH(qint64, index);
    QFETCH(LabelCell, down);
    QFETCH(LabelCell, across);
    const EnvelopeStyleRecord style = ::sheet(210, 297, 3, 8);
    // With no order given, LabelCellOfIndex must behave like LabelOrder::Down.
    QCOMPARE(LabelCellOfIndex(style, index), down);
    QCOMPARE(LabelCellOfIndex(style, index, LabelOrder::Down), down);
    QCOMPARE(LabelCellOfIndex(style, index, LabelOrder::Across), across);
}

void TestStyleGeometry::labelPrintOrder()
{
    QFETCH(qint64, index);
    QFETCH(qint64, sheet);
    QFETCH(int, column);
    QFETCH(int, row);
    // The fetched local named sheet hides the helper, so the helper is reached through the global
    // scope.
    QCOMPARE(LabelCellOfIndex(::sheet(210, 297, 2, 5), index), (LabelCell {sheet, column, row}));
}

void TestStyleGeometry::cutLines_data()
{
    QTest::addColumn<EnvelopeStyleRecord>("style");
    QTest::addColumn<QList<double>>("xs");
    QTest::addColumn<QList<double>>("ys");

    // With no gap, the right edge of column 0 and the left edge of column 1 both sit at 105, so
    // that x appears twice. Horizontal lines fall every 49.5 from 0 to 297.
    QTest::newRow("2x6 A4, gap line on the edge") << sheet(210, 297, 2, 6) << QList<double> {0, 105, 105, 210}
                                                  << QList<double> {0, 49.5, 99, 148.5, 198, 247.5, 297};

    EnvelopeStyleRecord gap = sheet(210, 297, 2, 1);
    gap.LeftMargin = 8.4;
    gap.RightMargin = 4.1;
    gap.ColumnSpace = 2.5;
    // Columns are (210 − 8.4 − 4.1 − 2.5) / 2 = 97.5 wide, giving edges at 8.4, 105.9, 108.4 and
    // 205.9. One row gives just the top and bottom lines.
    QTest::newRow("gap between columns") << gap << QList<double> {8.4, 8.4 + 97.5, 8.4 + 97.5 + 2.5, 8.4 + 197.5}
                                         << QList<double> {0, 297};

    // A single envelope with no margins has nothing to cut. A single margin brings back the full
    // frame, with the top line at 5.
    QTest::newRow("envelope without margins") << sheet(235, 120, 1, 1) << QList<double> {} << QList<double> {};

    EnvelopeStyleRecord framed = sheet(235, 120, 1, 1);
    framed.TopMargin = 5;
    QTest::newRow("envelope with a margin") << framed << QList<double> {0, 235} << QList<double> {5, 120};
}

void TestStyleGeometry::cutLines()
{
    QFETCH(EnvelopeStyleRecord, style);
    QFETCH(QList<double>, xs);
    QFETCH(QList<double>, ys);
    const QList<QLineF> lines = CutLinesMm(style);
    const QList<double> actualXs = verticalXs(lines);
    const QList<double> actualYs = horizontalYs(lines);
    // Sizes are checked before indexing so a short list fails instead of reading past its end.
    QCOMPARE(actualXs.size(), xs.size());
    QCOMPARE(actualYs.size(), ys.size());
    for (qsizetype i = 0; i < xs.size(); ++i)
        QVERIFY2(near(actualXs[i], xs[i]), qPrintable(QString::number(actualXs[i])));
    for (qsizetype i = 0; i < ys.size(); ++i)
        QVERIFY2(near(actualYs[i], ys[i]), qPrintable(QString::number(actualYs[i])));
    // Vertical lines come first, then the horizontal ones.
    QCOMPARE(lines.size(), xs.size() + ys.size());
}

void TestStyleGeometry::cutLineRightEdgesRunBetweenWholeMillimetres()
{
    EnvelopeStyleRecord style = sheet(210, 297.4, 2, 6);
    style.TopMargin = 10.5;
    style.BottomMargin = 1.5;
    const QList<QLineF> lines = CutLinesMm(style);
    // Left edge at the margin, unrounded; right edges of the columns rounded.
    QCOMPARE(lines[0], QLineF(0, 10.5, 0, 297.4 - 1.5));
    // The column's right edge takes the rounded frame: top 10.5 → 10 (half to even), height 297.4
    // → 297, bottom 1.5 → 2, so it runs to 297 − 2 = 295, while lines[0] and lines[2] keep 10.5
    // and 295.9.
    QCOMPARE(lines[1], QLineF(105, 10, 105, 297 - 2));
    QCOMPARE(lines[2], QLineF(105, 10.5, 105, 297.4 - 1.5));
    QCOMPARE(lines[3], QLineF(210, 10, 210, 295));
    QCOMPARE(lines[4], QLineF(0, 10.5, 210, 10.5));
}

void TestStyleGeometry::cutLinesInPixels()
{
    // {1.0, 2} is 1 mm per 2 pixels, as screenScales shows through MmCount and PixelCount.
    SetScreenScale({1.0, 2});
    const QList<QLine> lines = CutLinesPx(sheet(210, 297, 2, 6));
    // Four vertical lines and seven horizontal ones. The line at 105 mm becomes x 210, and the
    // second horizontal line, at 49.5 mm, becomes y 99.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines[1], QLine(210, 0, 210, 594));
    QCOMPARE(lines[5], QLine(0, 99, 420, 99));
}

void TestStyleGeometry::zipDigitCentres()
{
    EnvelopeStyleRecord card = sheet(100, 148, 1, 1);
    card.PostFrameTop = 12.0;
    card.PostFrameLeft = 44.3f;
    card.PostFrameWidthA = 19.7f;
    card.PostFrameWidthB = 21.6f;
    card.PostFrameWidthC = 47.7f;
    // These frame values must equal the library's OfficialPostcardZipFrame constant.
    QCOMPARE(ZipFrameOf(card), OfficialPostcardZipFrame);

    const std::array<QPointF, 7> centres = ZipDigitCentresMm(ZipFrameOf(card));
    // The columns are single precision, so 44.3 is a little less than 44.3.
    const std::array<double, 7> expected = {47.15, 54.15, 61.15, 68.75, 75.55, 82.35, 89.15};
    // The wider 1e-5 tolerance absorbs the float error of the frame fields.
    for (size_t i = 0; i < expected.size(); ++i) {
        QVERIFY2(near(centres[i].x(), expected[i], 1e-5),
            qPrintable(QStringLiteral("digit %1: %2").arg(i + 1).arg(centres[i].x())));
        QCOMPARE(centres[i].y(), 16.0);
    }
}

void TestStyleGeometry::screenScales()
{
    // 10000 mm to 37795 pixels is 3.7795 pixels per mm at 96 dpi, the same figure
    // ReportPixelsPerMm gives; a dpi of 0 falls back to 96.
    QCOMPARE(PrintImageScale(96), (ScreenScale {10000, 37795}));
    QCOMPARE(ReportPixelsPerMm(96), 3.7795);
    QCOMPARE(PrintImageScale(0), PrintImageScale(96));

    // A known physical width is used as given. Without it, 1920 px at 96 dpi is 20 inches, or 508
    // mm. With no pixel count the print image scale is used.
    QCOMPARE(ActualSizeScale(527, 1920, 96), (ScreenScale {527, 1920}));
    // A screen that reports no physical size is taken at its logical resolution.
    QCOMPARE(ActualSizeScale(0, 1920, 96), (ScreenScale {508, 1920}));
    QCOMPARE(ActualSizeScale(527, 0, 96), PrintImageScale(96));

    // SetScreenScale updates the globals MmCount and PixelCount that the pixel functions read.
    SetScreenScale({527, 1920});
    QCOMPARE(MmCount, 527.0);
    QCOMPARE(PixelCount, 1920);
    QCOMPARE(CurrentScreenScale(), (ScreenScale {527, 1920}));
}

void TestStyleGeometry::paperImageLayout()
{
    // At the default-constructed scale, a 100 mm card gives a 381 px wide panel.
    SetScreenScale({});
    QCOMPARE(PaperImageLayout(sheet(100, 148, 1, 1)).paperPanel.width(), 381);

    SetScreenScale({1.0, 2});
    EnvelopeStyleRecord labels = sheet(210, 297, 2, 6);
    labels.LeftMargin = 8.4;
    labels.TopMargin = 10.5;
    labels.RightMargin = 4.1;
    labels.ColumnSpace = 2.5;
    labels.Name1Left = 20.25;
    labels.Name1Top = 30.75;
    const PaperImageLayoutPx layout = PaperImageLayout(labels);
    QCOMPARE(layout.paperPanel, QSize(423, 597));
    // 16.8 → 17, 21 → 21, 195 → 195, 95.5 → 96 (halves to even)
    QCOMPARE(layout.envPanel, QRect(17, 21, 195, 96));
    // The item position is relative to the label, not the sheet: 20.25 mm gives 40.5 px, which
    // rounds to 40, and 30.75 mm gives 61.5 px, which rounds to 62, both half to even.
    QCOMPARE(ItemImagePositionPx(labels, StyleItem::Name1), QPoint(40, 62));
}

void TestStyleGeometry::zipBoxImage()
{
    SetScreenScale({1.0, 10});
    EnvelopeStyleRecord card = sheet(100, 148, 1, 1);
    card.PostFrameTop = 12.0;
    card.PostFrameLeft = 44.3f;
    // At 10 px per mm, 44.3 mm and 12 mm map to 443 and 120 px.
    QCOMPARE(ZipBoxImagePositionPx(card), QPoint(443, 120));
    const ZipBoxImagePx image = ZipBoxImageLayout();
    // Cells are 60 × 85 px; the fourth starts at 204 = 3 × 60 + 24, and the group is seven cells
    // plus 48 px wide.
    QCOMPARE(image.cells[0], QRect(0, 0, 60, 85));
    QCOMPARE(image.cells[3], QRect(204, 0, 60, 85));
    QCOMPARE(image.group, QSize(48 + 7 * 60, 85));
}

void TestStyleGeometry::gridLines()
{
    SetScreenScale({1.0, 2});
    // Lines span the whole first size, 594 × 840 px, but are placed only below 120 px across and
    // 60 px down. At 2 px per mm, solid lines fall every 20 px (1 cm) and dotted ones halfway
    // between them.
    const QList<GridLinePx> lines = GridLinesPx(QSize(594, 840), QSize(120, 60), true);

    QList<int> solidX, solidY, dottedX, dottedY;
    // Sorts each line into one of four lists by direction and dash, checks that a solid line's
    // centimetre count times 20 px equals its position, and checks that every line spans the full
    // panel.
    for (const GridLinePx &line : lines) {
        const bool vertical = line.line.x1() == line.line.x2();
        QList<int> &list = line.dotted ? (vertical ? dottedX : dottedY) : (vertical ? solidX : solidY);
        list.append(vertical ? line.line.x1() : line.line.y1());
        if (!line.dotted)
            QCOMPARE(line.centimetres * 20, vertical ? line.line.x1() : line.line.y1());
        QCOMPARE(vertical ? line.line.y2() : line.line.x2(), vertical ? 840 : 594);
    }
    QCOMPARE(solidX, (QList<int> {0, 20, 40, 60, 80, 100}));
    QCOMPARE(solidY, (QList<int> {0, 20, 40}));
    QCOMPARE(dottedX, (QList<int> {10, 30, 50, 70, 90, 110}));
    QCOMPARE(dottedY, (QList<int> {10, 30, 50}));

    // Every fifth line is darker; the dotted lines take the last solid line's colour.
    QCOMPARE(lines[0].colour, QColor(190, 190, 190));
    QCOMPARE(lines[1].colour, QColor(227, 227, 227));
    QCOMPARE(lines[5].colour, QColor(190, 190, 190));
    QCOMPARE(lines.last().colour, QColor(227, 227, 227));

    // With the last argument false, the darker every-fifth line becomes white, while the ordinary
    // lines keep their light grey.
    const QList<GridLinePx> onColoured = GridLinesPx(QSize(594, 840), QSize(120, 60), false);
    QCOMPARE(onColoured[0].colour, QColor(Qt::white));
    QCOMPARE(onColoured[1].colour, QColor(227, 227, 227));
}

void TestStyleGeometry::dragToMillimetres_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("stored");

    // At 2 pixels per millimetre.
    QTest::newRow("21.5 → 22") << 43 << 22.0;
    QTest::newRow("22.5 → 22") << 45 << 22.0;
    QTest::newRow("23.5 → 24") << 47 << 24.0;
    QTest::newRow("21.0") << 42 << 21.0;
}

void TestStyleGeometry::dragToMillimetres()
{
    SetScreenScale({1.0, 2});
    QFETCH(int, pixels);
    QTEST(DraggedPositionMm(pixels), "stored");
    QFETCH(double, stored);
    // The point form applies the same rounding to both axes, so 42 px becomes 21 mm.
    QCOMPARE(DraggedItemPositionMm(QPoint(pixels, 42)), QPointF(stored, 21));
}

void TestStyleGeometry::layoutAndPaperDrag_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPoint>("deltaPx");
    QTest::addColumn<QPointF>("moved");

    // At 2 pixels per millimetre: 7 px is 3.5 mm → 4, -5 px is -2.5 mm → -2.
    QTest::newRow("start rounded, move rounded") << QPointF(20.4, 30.6) << QPoint(7, 7) << QPointF(24, 35);
    // The start and the move are rounded separately and then added: 20.5 → 20 plus −2.5 → −2 gives
    // 18, and 21.5 → 22 plus 1.5 → 2 gives 24.
    QTest::newRow("halves to even") << QPointF(20.5, 21.5) << QPoint(-5, 3) << QPointF(18, 24);
    // Even with no movement the start is rounded, half to even: 45.5 → 46, 44.5 → 44.
    QTest::newRow("no movement") << QPointF(45.5, 44.5) << QPoint(0, 0) << QPointF(46, 44);
}

void TestStyleGeometry::layoutAndPaperDrag()
{
    SetScreenScale({1.0, 2});
    QFETCH(QPointF, start);
    QFETCH(QPoint, deltaPx);
    QFETCH(QPointF, moved);
    QCOMPARE(MovedItemPositionMm(start, deltaPx), moved);
    // Dragging the paper size follows the same rule as moving an item.
    QCOMPARE(DraggedPaperSizeMm(QSizeF(start.x(), start.y()), deltaPx), QSizeF(moved.x(), moved.y()));
}

void TestStyleGeometry::printedPositions_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("printed");
    QTest::addColumn<qint64>("reportPixels");

    // Report pixels at 96 dpi: trunc(whole mm × 3.7795).
    QTest::newRow("45.5 prints at 46") << 45.5 << 46.0 << qint64(173);
    QTest::newRow("44.5 prints at 44") << 44.5 << 44.0 << qint64(166);
    QTest::newRow("20.5 prints at 20") << 20.5 << 20.0 << qint64(75);
    QTest::newRow("21.5 prints at 22") << 21.5 << 22.0 << qint64(83);
    // trunc(46 × 3.7795) = 173, trunc(44 × 3.7795) = 166, trunc(20 × 3.7795) = 75 and trunc(22 ×
    // 3.7795) = 83; 20.49 lands on 20, the same as 20.5 under half-to-even rounding.
    QTest::newRow("20.49") << 20.49 << 20.0 << qint64(75);
}

void TestStyleGeometry::printedPositions()
{
    QFETCH(double, position);
    QTEST(PrintedMm(position), "printed");
    QTEST(PrintedReportPixels(position, ReportPixelsPerMm(96)), "reportPixels");

    EnvelopeStyleRecord style = sheet(100, 148, 1, 1);
    style.Add1Top = position;
    style.Add1Left = 20;
    QFETCH(double, printed);
    // Printing uses the rounded millimetre value, and the sheet layout does not affect this
    // single-label case.
    QCOMPARE(PrintedItemPositionMm(style, StyleItem::Add1), QPointF(20, printed));
    // The designer shows the exact value.
    QCOMPARE(ItemPositionMm(style, StyleItem::Add1), QPointF(20, position));
}

void TestStyleGeometry::printedPageWithCorrection()
{
    EnvelopeStyleRecord style = sheet(210.4, 297.5, 2, 6);
    style.TopMargin = 2;
    style.BottomMargin = 1.5;
    style.LeftMargin = 3;
    style.RightMargin = 4;
    // The page size is rounded half to even: 210.4 → 210 and 297.5 → 298.
    QCOMPARE(PrintedPageSizeMm(style), QSizeF(210, 298));

    const PrintCorrectionMm correction {1.5, -0.5};
    // The first correction value moves top and bottom together (2 → 3.5, 1.0 → −0.5). The second
    // moves left and right in opposite directions (3 → 2.5, 4 → 4.5). Uncorrected, the bottom
    // margin comes back as 1.0, not the stored 1.5.
    const QMarginsF margins = PrintedMarginsMm(style, correction);
    QCOMPARE(margins.top(), 3.5);
    QCOMPARE(margins.bottom(), -0.5);
    QCOMPARE(margins.left(), 2.5);
    QCOMPARE(margins.right(), 4.5);
    QCOMPARE(PrintedMarginsMm(style).bottom(), 1.0);

    // Label (1, 2): 2.5 + 101.5 across, 3.5 + 2 × 49 down; the item at whole millimetres.
    style.Name1Left = 20.5;
    style.Name1Top = 45.5;
    // 101.5 = (210 − 3 − 4) / 2 with the width rounded, and 49 = (297.5 − 2 − 1.5) / 6 with the
    // height not.
    QCOMPARE(PrintedLabelOriginMm(style, 1, 2, correction), QPointF(2.5 + 101.5, 3.5 + 98));
    // The item offsets 20.5 and 45.5 print as 20 and 46, and are added to the corrected label
    // origin (104, 101.5).
    QCOMPARE(PrintedItemOnPageMm(style, StyleItem::Name1, 1, 2, correction), QPointF(104 + 20, 101.5 + 46));
}

// Runs the suite under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStyleGeometry)
#include "tst_style_geometry.moc"
