// The style rules hold on both engines: tools/test runs this again with LUMETTA_TEST_PG.
#include "style/style_rules.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/style_lifecycle.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Login is the identity the tests normally run as. Other is a second creator whose styles are
// foreign to Login; the rules compare the two names with their letter case.
const QString Login = QStringLiteral("taro");
const QString Other = QStringLiteral("hanako");

// Replaces the whole platform identity and changes only the login, so the other fields stay the
// same across calls. The rules read the login from this identity, so calling it in the middle of a
// test changes whose style the current row counts as.
void setLogin(const QString &login)
{
    SetPlatformIdentity({QStringLiteral("PC01"), login, QStringLiteral("192.168.001.010"),
        QStringLiteral("Debian GNU/Linux 12 x86_64 64-bit"), QStringLiteral("1920×1080")});
}

// A data module on a new database with the style rules installed.
struct Fixture
{
    // Members are destroyed in reverse order, so rules, which is built on atena, goes before the
    // data module it refers to.
    TAtenaDB atena;
    std::unique_ptr<StyleRules> rules;

    // Order matters: the module must be started before StyleRules is built on it, and the style
    // dataset gets its statement last. If StartUp fails, this returns false and rules stays null,
    // so every test checks start() before using the fixture.
    bool start()
    {
        if (!atena.StartUp())
            return false;
        rules = std::make_unique<StyleRules>(atena);
        atena.EnvelopeStyleQ->setSql(EnvelopeStyleQSql);
        return true;
    }
    Database &db() { return atena.db(); }
    Dataset &styles() { return *atena.EnvelopeStyleQ; }
    Dataset &fonts() { return *atena.EnvFontQ; }

    // Inserts a style row (columns not given stay NULL or take the table's default).
    int addStyle(const QVariantMap &columns)
    {
        QStringList names, params;
        QVariantMap values;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names << it.key();
            params << u":p" + QString::number(values.size());
            values.insert(QStringLiteral("p%1").arg(values.size()), it.value());
        }
        const SqlResult r = db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (%1) VALUES (%2)").arg(names.join(u", "), params.join(u", ")),
            values);
        // Returns -1 when the insert fails, and callers check for an id above zero before going
        // on.
        return r ? r.lastInsertId.toInt() : -1;
    }
    // Adds a font row that carries only its style's ID, and returns the new font row's ID or -1.
    int addFont(int envId)
    {
        const SqlResult r
            = db().exec(QStringLiteral("INSERT INTO EnvFont (EnvID) VALUES (:id)"), {{QStringLiteral("id"), envId}});
        return r ? r.lastInsertId.toInt() : -1;
    }
    // Reads the first column of the first row. A failed query or an empty result gives -1, so it
    // cannot match an expected count of 0 by accident.
    int count(const QString &sql, const QVariantMap &params = {})
    {
        QSqlQuery q = db().select(sql, params);
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Reads the table directly instead of the dataset, so it shows what was posted and never an
    // unposted edit buffer. A missing row gives a null QVariant.
    QVariant stored(int id, const QString &column)
    {
        QSqlQuery q = db().select(
            QStringLiteral("SELECT %1 FROM EnvelopeStyle WHERE ID = :id").arg(column), {{QStringLiteral("id"), id}});
        return q.next() ? q.value(0) : QVariant();
    }
    // Opens the style dataset only when it is not already open. The font dataset is opened next
    // and its result is ignored. The return value only tells whether a row with this ID was found
    // and made current.
    bool openAt(int id)
    {
        if (!styles().isActive() && !styles().open())
            return false;
        if (!fonts().isActive())
            fonts().open();
        return styles().locate(QStringLiteral("ID"), id);
    }
};

// Builds the refusal text the rules are expected to produce for an out-of-range position.
// QString::number formats both numbers, so rangeMessage(50.5, "PostTop", 50) names 50.5 as the
// value and 0 to 50 as the range.
QString rangeMessage(double value, const char *column, double max)
{
    return QStringLiteral("%1 はフィールド '%2' の値として有効ではありません。有効な範囲は 0 から %3 までです")
        .arg(QString::number(value), QString::fromLatin1(column), QString::number(max));
}

} // namespace

// Each test slot builds its own Fixture after init has pointed the application folder at a new
// temporary directory. No state carries over between slots except what init and cleanup reset.
class TestStyleRules : public QObject
{
    Q_OBJECT
private:
    // Replaced in every init. Resetting the unique_ptr deletes the previous QTemporaryDir, which
    // removes that test's directory.
    std::unique_ptr<QTemporaryDir> m_appDir;
    // Records every message the code under test shows, with its kind and buttons. Assigning a new
    // object in init clears the calls of the previous test.
    ScriptedDialogs m_dialogs;

private slots:
    // Sets the folder variable, the login and the dialogs before any Fixture starts, because the
    // data module and the rules read them when they run.
    void init()
    {
        m_appDir = std::make_unique<QTemporaryDir>();
        qputenv("LUMETTA_APPDIR", m_appDir->path().toUtf8());
        setLogin(Login);
        m_dialogs = ScriptedDialogs();
        SetAppDialogs(&m_dialogs);
    }
    // Unhooks the dialogs and restores the platform identity so that the next slot starts from the
    // default state.
    void cleanup()
    {
        SetAppDialogs(nullptr);
        ResetPlatformIdentity();
    }

    // Each row inserts raw sheet columns and states the computed fields the opened dataset must
    // show. In these rows IsLabel is true exactly when the sheet is not 1 x 1, and a paper name
    // appears only for an exact known size. For the first row, the width 210.4 rounds to 210 and
    // halved gives 105, while the height 297.4 divided by 6 stays unrounded at about 49.567. It
    // also expects NumOfCut 12 and no name, since 210.4 x 297.4 is not A4.
    void calculatedFields_data()
    {
        QTest::addColumn<QVariantMap>("style");
        QTest::addColumn<double>("labelWidth");
        QTest::addColumn<double>("labelHeight");
        QTest::addColumn<int>("numOfCut");
        QTest::addColumn<bool>("isLabel");
        QTest::addColumn<QString>("paperName");
        auto sheet = [](QVariant height, QVariant width, QVariant cols, QVariant rows) {
            return QVariantMap {{QStringLiteral("EnveloHeight"), height}, {QStringLiteral("EnveloWidth"), width},
                {QStringLiteral("ColCount"), cols}, {QStringLiteral("RowCount"), rows}};
        };
        // The width enters in whole millimetres, the height as it is.
        QTest::newRow("210.4 x 297.4, 2 x 6")
            << sheet(297.4, 210.4, 2, 6) << 105.0 << 297.4 / 6 << 12 << true << QString();
        // These two rows show half-to-even rounding of the width: 100.5 goes down to 100 and 101.5
        // goes up to 102.
        QTest::newRow("width 100.5 halves to 100")
            << sheet(148, 100.5, 1, 1) << 100.0 << 148.0 << 1 << false << QString();
        QTest::newRow("width 101.5 halves to 102")
            << sheet(148, 101.5, 1, 1) << 102.0 << 148.0 << 1 << false << QString();
        // A missing column count or zero rows makes the label size and cut count 0, yet the paper
        // is still named A4 and the row still counts as a label.
        QTest::newRow("empty ColCount") << sheet(297, 210, QVariant(), 6) << 0.0 << 0.0 << 0 << true
                                        << QStringLiteral("A4");
        QTest::newRow("no rows") << sheet(297, 210, 2, 0) << 0.0 << 0.0 << 0 << true << QStringLiteral("A4");
        // 297 / 10 = 29.7 high and 210 / 1 = 210 wide, so even a single column of ten is a label
        // sheet.
        QTest::newRow("1 x 10 is a sheet")
            << sheet(297, 210, 1, 10) << 210.0 << 29.7 << 10 << true << QStringLiteral("A4");
        // 210 / 3 = 70 wide and 297 / 1 = 297 high.
        QTest::newRow("3 x 1 is a sheet")
            << sheet(297, 210, 3, 1) << 70.0 << 297.0 << 3 << true << QStringLiteral("A4");
        // The name depends on orientation: 148 high by 100 wide is named, while the same paper
        // turned 100 by 148 gets no name.
        QTest::newRow("postcard") << sheet(148, 100, 1, 1) << 100.0 << 148.0 << 1 << false << QStringLiteral("はがき");
        QTest::newRow("turned postcard has no name")
            << sheet(100, 148, 1, 1) << 148.0 << 100.0 << 1 << false << QString();
        // A style without paper size yields zero label size, but NumOfCut is still 1 x 1 = 1.
        QTest::newRow("no paper size") << sheet(QVariant(), QVariant(), 1, 1) << 0.0 << 0.0 << 1 << false << QString();
        // Margins and column gaps come off before dividing. Width: 210.4 rounds to 210, minus 5 +
        // 5 of margins, minus two gaps of 2.5 between three columns, gives 195 / 3 = 65. Height:
        // 297 − 8.5 − 8.5 = 280, and 280 / 8 = 35.
        QVariantMap margins = sheet(297, 210.4, 3, 8);
        margins.insert({{QStringLiteral("LeftMargin"), 5}, {QStringLiteral("RightMargin"), 5},
            {QStringLiteral("ColumnSpace"), 2.5}, {QStringLiteral("TopMargin"), 8.5},
            {QStringLiteral("BottomMargin"), 8.5}});
        // The paper name wants the exact size: 210.4 mm is no A4.
        QTest::newRow("margins and gaps") << margins << 65.0 << 35.0 << 24 << true << QString();
    }
    // Rows are inserted through SQL, so the computed fields come from opening and locating the
    // row, not from an edit. LabelHeight is checked within 1e-9 because the test computes the
    // expected value with its own double division.
    void calculatedFields()
    {
        QFETCH(QVariantMap, style);
        QFETCH(double, labelWidth);
        QFETCH(double, labelHeight);
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle(style);
        QVERIFY(id > 0);
        QVERIFY(f.openAt(id));
        Dataset &q = f.styles();
        QCOMPARE(q.value(QStringLiteral("LabelWidth")).toDouble(), labelWidth);
        QVERIFY(qAbs(q.value(QStringLiteral("LabelHeight")).toDouble() - labelHeight) < 1e-9);
        QTEST(q.value(QStringLiteral("NumOfCut")).toInt(), "numOfCut");
        QTEST(q.value(QStringLiteral("IsLabel")).toBool(), "isLabel");
        QTEST(q.value(QStringLiteral("PaperName")).toString(), "paperName");
        // Only the first row checks the displayed text. Its height of about 49.567 must show with
        // two decimals as 49.57.
        if (QByteArray(QTest::currentDataTag()).startsWith("210.4"))
            QCOMPARE(
                q.displayText(q.currentRow(), q.fieldIndex(QStringLiteral("LabelHeight"))), QStringLiteral("49.57"));
    }

    // Checks that append fills the edit buffer before anything is posted. HoriVerti is 0,
    // PrintCustCode is true, the listed flags are false, both counts are 1, the sizes and
    // positions are null, and UserName is the current login.
    void newRowDefaultsAndCreator()
    {
        Fixture f;
        QVERIFY(f.start());
        Dataset &q = f.styles();
        QVERIFY(q.open());
        QVERIFY(q.append());
        QCOMPARE(q.value(QStringLiteral("HoriVerti")).toInt(), 0);
        QCOMPARE(q.value(QStringLiteral("PrintCustCode")), QVariant(true));
        for (const char *column : {"Hagaki", "Fixed", "Private", "AddLine1", "NameLine1"})
            QCOMPARE(q.value(QString::fromLatin1(column)), QVariant(false));
        QCOMPARE(q.value(QStringLiteral("ColCount")).toInt(), 1);
        QCOMPARE(q.value(QStringLiteral("RowCount")).toInt(), 1);
        QVERIFY(q.value(QStringLiteral("EnveloHeight")).isNull());
        QVERIFY(q.value(QStringLiteral("PostTop")).isNull());
        QCOMPARE(q.value(QStringLiteral("UserName")).toString(), Login);
        // The label size is still 0: no position limits.
        QVERIFY(q.setValue(QStringLiteral("PostTop"), 999));
        QVERIFY(q.setValue(QStringLiteral("EnvelopeName"), QStringLiteral("新しい封筒")));
        // One second is taken off so that a timestamp stored at whole-second precision still
        // compares as not earlier.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(q.post());
        const int id = q.value(QStringLiteral("ID")).toInt();
        QVERIFY(id > 0);
        QCOMPARE(f.stored(id, QStringLiteral("UserName")).toString(), Login);
        // The true flag reads back from the table as 1.
        QCOMPARE(f.stored(id, QStringLiteral("PrintCustCode")).toInt(), 1);
        QCOMPARE(f.stored(id, QStringLiteral("ColCount")).toInt(), 1);
        QVERIFY(q.value(QStringLiteral("RegisteredDate")).toDateTime() >= before);
        QVERIFY(!f.stored(id, QStringLiteral("RegisteredDate")).toString().isEmpty());
        // OrgEnvelopeName takes the ID as text and returns the name stored for it.
        QCOMPARE(f.rules->OrgEnvelopeName(QString::number(id)), QStringLiteral("新しい封筒"));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // Each row pairs the sheet height with the Top limit that an edit of a 2 x 6 sheet must
    // enforce.
    void positionLimits_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("topLimit");
        // 297 ÷ 6 = 49.5 → 50; 291 ÷ 6 = 48.5 → 48 (halves to even).
        QTest::newRow("49.5 gives 50") << 297.0 << 50;
        QTest::newRow("48.5 gives 48") << 291.0 << 48;
    }
    // The sheet is 210 wide in 2 columns, so the label is 105 wide and Left values must lie in 0
    // to 105: 105 and 0 are accepted, −1 and 106 are refused. Top values must lie in 0 to
    // topLimit. The limit itself is accepted, and anything above it is refused with an error
    // dialog, leaving the old value in the buffer.
    void positionLimits()
    {
        QFETCH(double, height);
        QFETCH(int, topLimit);
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("sheet")}, {QStringLiteral("EnveloHeight"), height},
                {QStringLiteral("EnveloWidth"), 210}, {QStringLiteral("ColCount"), 2}, {QStringLiteral("RowCount"), 6},
                {QStringLiteral("PostTop"), 3}, {QStringLiteral("Add1Left"), 5}, {QStringLiteral("UserName"), Login}});
        QVERIFY(f.openAt(id));
        Dataset &q = f.styles();
        QVERIFY(q.edit());
        QVERIFY(q.setValue(QStringLiteral("Name1Top"), topLimit));
        QVERIFY(q.setValue(QStringLiteral("PostBarCodeLeft"), 105));
        QVERIFY(q.setValue(QStringLiteral("Name1Left"), 0));

        // With height 297 the limit is 50. Setting 50.5 is refused, and the message names 50.5,
        // PostTop and the range 0 to 50.
        const DataResult tooHigh = q.setValue(QStringLiteral("PostTop"), topLimit + 0.5);
        QVERIFY(tooHigh.refused());
        QCOMPARE(tooHigh.message, rangeMessage(topLimit + 0.5, "PostTop", topLimit));
        QCOMPARE(m_dialogs.messages(), QStringList {tooHigh.message});
        QCOMPARE(m_dialogs.calls.last().kind, MsgKind::Error);
        QCOMPARE(q.value(QStringLiteral("PostTop")).toDouble(), 3.0);
        QVERIFY(q.setValue(QStringLiteral("Add1Left"), -1).refused());
        QVERIFY(q.setValue(QStringLiteral("Add1Left"), 106).refused());
        QCOMPARE(q.value(QStringLiteral("Add1Left")).toDouble(), 5.0);

        // The limits hold until the next edit, even when the paper grows meanwhile.
        QVERIFY(q.setValue(QStringLiteral("EnveloHeight"), 600));
        // At 600 high the label would be 100 high, yet topLimit + 1 is still refused, because the
        // limit was fixed when this edit began.
        QVERIFY(q.setValue(QStringLiteral("CustCodeTop"), topLimit + 1).refused());
        // The zip boxes have no limits.
        QVERIFY(q.setValue(QStringLiteral("PostFrameTop"), 500));
        // Posting and starting a new edit takes the limits from the stored 600-high sheet, which
        // gives 100. topLimit + 1 then passes, and cancel throws it away.
        QVERIFY(q.post());
        QVERIFY(q.edit());
        QVERIFY(q.setValue(QStringLiteral("CustCodeTop"), topLimit + 1));
        QVERIFY(q.cancel());
    }

    // With no paper size the label size is 0, and as in newRowDefaultsAndCreator no position limit
    // applies. Both Top and Left accept 1000, and no dialog appears.
    void noLimitsWithoutLabelSize()
    {
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("no paper")}, {QStringLiteral("UserName"), Login}});
        QVERIFY(f.openAt(id));
        QVERIFY(f.styles().edit());
        QVERIFY(f.styles().setValue(QStringLiteral("PostBarCodeTop"), 1000));
        QVERIFY(f.styles().setValue(QStringLiteral("CustCodeLeft"), 1000));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // The style is Fixed and its creator is Other, so Login's edit is refused. A warning with only
    // an Abort button is shown, the dataset stays in Browse, and the state display is not touched.
    void foreignFixedStyleCannotBeEdited()
    {
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("hanako's")},
            {QStringLiteral("EnveloHeight"), 148}, {QStringLiteral("EnveloWidth"), 100},
            {QStringLiteral("PostTop"), 14}, {QStringLiteral("UserName"), Other}, {QStringLiteral("Fixed"), 1}});
        QVERIFY(f.openAt(id));
        Dataset &q = f.styles();
        // Counts stateDisplayChanged so the test can show that the refused edit sends no display
        // change.
        QSignalSpy states(f.rules.get(), &StyleRules::stateDisplayChanged);

        const DataResult refused = q.edit();
        QVERIFY(refused.refused());
        QVERIFY(refused.message.isEmpty()); // cancelled silently after the warning
        QCOMPARE(m_dialogs.messages(), QStringList {FixedStyleEditMessage});
        QCOMPARE(m_dialogs.calls.first().kind, MsgKind::Warning);
        QCOMPARE(m_dialogs.calls.first().buttons, MsgButtons(MsgButton::Abort));
        QCOMPARE(q.state(), DatasetState::Browse);
        QCOMPARE(states.count(), 0);
        // setValue fails here because the refused edit left the dataset out of edit mode. The
        // buffered PostTop keeps 14.
        QVERIFY(!q.setValue(QStringLiteral("PostTop"), 20));
        QCOMPARE(q.value(QStringLiteral("PostTop")).toDouble(), 14.0);

        // The presets go through the same rule and change nothing.
        QVERIFY(f.rules->ActionHagakiStandard().refused());
        QVERIFY(f.rules->ActionHagakiPostFrameStandard().refused());
        QCOMPARE(m_dialogs.messages().size(), 3);
        QCOMPARE(q.state(), DatasetState::Browse);
        // PostFrameTop is still null, so the zip-box preset wrote nothing before it was refused.
        QVERIFY(q.value(QStringLiteral("PostFrameTop")).isNull());
        QCOMPARE(f.stored(id, QStringLiteral("PostTop")).toDouble(), 14.0);
        QVERIFY(f.rules->CurrentStyleIsForeign());

        // Its creator may edit it.
        setLogin(Other);
        QVERIFY(q.edit());
        QVERIFY(!f.rules->CurrentStyleIsForeign());
        QCOMPARE(f.rules->CurrentStateDisplay(), StyleStateDisplayFor(true, true));
        QVERIFY(states.count() > 0);
        QVERIFY(q.cancel());
        QCOMPARE(f.rules->CurrentStateDisplay().styleBasePanel, StyleStateDisplay::Colour::Fixed);
    }

    // Two programs on one database (the PostgreSQL test database when LUMETTA_TEST_PG is set):
    // a post over the other's change is refused and names the reason; the Fixed lock set by one
    // creator holds in the other's client.
    void twoClientsEditTheSameStyle()
    {
        // The folder supplies the identity and the dialogs used by the lifecycle below. Both data
        // modules start on one database, and the dialect check confirms that they use the same
        // engine.
        TestProgramFolder folder({QStringLiteral("PC01"), Login, QStringLiteral("192.168.001.010"),
            QStringLiteral("Debian GNU/Linux 12 x86_64 64-bit"), QStringLiteral("1920×1080")});
        TAtenaDB first;
        QVERIFY(first.StartUp());
        TAtenaDB second(QStringLiteral("second client"));
        QVERIFY(second.StartUp());
        QCOMPARE(second.db().dialect(), first.db().dialect());
        StyleRules firstRules(first), secondRules(second);
        first.EnvelopeStyleQ->setSql(EnvelopeStyleQSql);
        second.EnvelopeStyleQ->setSql(EnvelopeStyleQSql);
        // The row is seeded through the first client with a registration time, so both clients
        // read the same stored version of it.
        const SqlResult added = first.db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, PostTop, UserName, "
                           "RegisteredDate) VALUES ('shared', 148, 100, 14, :U, :D)"),
            {{QStringLiteral("U"), Login}, {QStringLiteral("D"), QDateTime(QDate(2024, 5, 1), QTime(9, 30))}});
        QVERIFY2(added, qPrintable(added.error));
        const int id = added.lastInsertId.toInt();
        auto storedPostTop = [&] {
            QSqlQuery q = first.db().select(
                QStringLiteral("SELECT PostTop FROM EnvelopeStyle WHERE ID = :id"), {{QStringLiteral("id"), id}});
            return q.next() ? q.value(0).toDouble() : -1.0;
        };
        Dataset &a = *first.EnvelopeStyleQ;
        Dataset &b = *second.EnvelopeStyleQ;
        const DataResult opened = a.open();
        QVERIFY2(opened, qPrintable(opened.message));
        QVERIFY(a.locate(QStringLiteral("ID"), id));
        QVERIFY(b.open() && b.locate(QStringLiteral("ID"), id));

        // Both clients start editing the same row. The first post wins. The second post is refused
        // with RowChangedElsewhereMessage, the table keeps 20, and b stays in edit so its change
        // is not lost.
        QVERIFY(a.edit());
        QVERIFY(b.edit());
        QVERIFY(a.setValue(QStringLiteral("PostTop"), 20));
        QVERIFY(b.setValue(QStringLiteral("PostTop"), 30));
        QVERIFY(a.post());
        const DataResult refused = b.post();
        QVERIFY(!refused);
        QCOMPARE(refused.message, RowChangedElsewhereMessage);
        QCOMPARE(storedPostTop(), 20.0);
        QVERIFY(b.isEditing());

        // "登録" of the designer shows the reason, not the bare failure, and keeps the edit.
        StyleLifecycle lifecycle(second, secondRules, folder.dialogs);
        folder.dialogs.calls.clear();
        QCOMPARE(lifecycle.ActionStylePost(), StylePostOutcome::Failed);
        QVERIFY(folder.dialogs.messages().contains(RowChangedElsewhereMessage));
        QCOMPARE(storedPostTop(), 20.0);

        // Read again, the second client's edit goes through, and then the first one's is stale.
        QVERIFY(b.cancel());
        QVERIFY(b.refresh());
        QCOMPARE(b.value(QStringLiteral("PostTop")).toDouble(), 20.0);
        QVERIFY(b.edit());
        QVERIFY(b.setValue(QStringLiteral("PostTop"), 30));
        QVERIFY(b.post());
        QCOMPARE(storedPostTop(), 30.0);
        QVERIFY(a.edit());
        QVERIFY(a.setValue(QStringLiteral("PostTop"), 40));
        QCOMPARE(a.post().message, RowChangedElsewhereMessage);
        QVERIFY(a.cancel());
        QCOMPARE(storedPostTop(), 30.0);

        // Its creator fixes the style; an edit begun elsewhere before that cannot be stored, and
        // the other user's client refuses a new edit.
        QVERIFY(a.refresh() && a.locate(QStringLiteral("ID"), id));
        QVERIFY(b.edit());
        QVERIFY(a.edit());
        QVERIFY(a.setValue(QStringLiteral("Fixed"), true));
        QVERIFY(a.post());
        QVERIFY(b.setValue(QStringLiteral("PostTop"), 50));
        QCOMPARE(b.post().message, RowChangedElsewhereMessage);
        QVERIFY(b.cancel());
        setLogin(Other);
        QVERIFY(b.refresh() && b.locate(QStringLiteral("ID"), id));
        QVERIFY(b.value(QStringLiteral("Fixed")).toBool());
        folder.dialogs.calls.clear();
        QVERIFY(b.edit().refused());
        QCOMPARE(folder.dialogs.messages(), QStringList {FixedStyleEditMessage});
        QCOMPARE(storedPostTop(), 30.0);
    }

    // The style belongs to Other but is not Fixed, so Login may edit and post it. Posting keeps
    // Other as the creator and sets RegisteredDate to a later time.
    void foreignStyleWithoutFixedIsEditable()
    {
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("shared")}, {QStringLiteral("EnveloHeight"), 235},
                {QStringLiteral("EnveloWidth"), 120}, {QStringLiteral("UserName"), Other},
                {QStringLiteral("RegisteredDate"), QStringLiteral("2020-01-01 00:00:00.000")}});
        QVERIFY(f.openAt(id));
        QVERIFY(f.styles().edit());
        QVERIFY(f.styles().setValue(QStringLiteral("PostTop"), 12));
        QVERIFY(f.styles().post());
        QCOMPARE(f.stored(id, QStringLiteral("PostTop")).toDouble(), 12.0);
        QCOMPARE(f.stored(id, QStringLiteral("UserName")).toString(), Other);
        // A plain string comparison works because the stored timestamps use a fixed-width
        // year-first format.
        QVERIFY(f.stored(id, QStringLiteral("RegisteredDate")).toString() > QStringLiteral("2020-01-01 00:00:00.000"));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // IsForeignStyle is true only when a creator is set and differs from the login, with letter
    // case counting. CreatorFlagsEditable is true when the creator equals the login. A style
    // without a creator is editable only when the login is empty too.
    void creatorFlags_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("flagsEditable");
        QTest::newRow("own") << Login << Login << false << true;
        QTest::newRow("somebody else's") << Other << Login << true << false;
        QTest::newRow("letter case counts") << QStringLiteral("Taro") << Login << true << false;
        QTest::newRow("nobody's") << QString() << Login << false << false;
        QTest::newRow("nobody's, no login") << QString() << QString() << false << true;
    }
    void creatorFlags()
    {
        QFETCH(QString, userName);
        QFETCH(QString, login);
        QTEST(IsForeignStyle(userName, login), "foreign");
        QTEST(CreatorFlagsEditable(userName, login), "flagsEditable");
    }

    // The statements compare names as the rules do, with their letter case, on both engines: a
    // private style whose creator differs from the login only in case is another user's, kept
    // out of the list and foreign to the rules; a name look-up finds the name as written.
    void namesCompareWithLetterCase_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<bool>("own");
        QTest::newRow("the login") << Login << true;
        QTest::newRow("capitals") << QStringLiteral("TARO") << false;
        QTest::newRow("first capital") << QStringLiteral("Taro") << false;
        QTest::newRow("full-width letters") << QStringLiteral("ｔａｒｏ") << false;
    }
    // A private style is inserted under the row's creator, and the list statement is run with the
    // default list parameters. The row is listed only when its creator equals Login exactly.
    // StyleNameTaken finds the name only as written, not in lower case or in full-width letters.
    void namesCompareWithLetterCase()
    {
        QFETCH(QString, creator);
        QFETCH(bool, own);
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("Private Label")},
            {QStringLiteral("UserName"), creator}, {QStringLiteral("Private"), true}});
        QVERIFY(id > 0);
        QSqlQuery list = f.db().select(StyleListStatement(StyleListKind::AllStyles), ListStatementParams());
        QVERIFY(list.isActive());
        bool listed = false;
        // Scans every listed row, reading column 0 as the ID, to see whether the new style is
        // among them.
        while (list.next())
            listed = listed || list.value(0).toInt() == id;
        QCOMPARE(listed, own);
        QCOMPARE(IsForeignStyle(creator, Login), !own);
        QVERIFY(f.rules->StyleNameTaken(QStringLiteral("Private Label")));
        QVERIFY(!f.rules->StyleNameTaken(QStringLiteral("private label")));
        QVERIFY(!f.rules->StyleNameTaken(QStringLiteral("ＰＲＩＶＡＴＥ ＬＡＢＥＬ")));
    }

    // A style without creator is nobody's: a Fixed flag does not keep anybody out.
    void unownedFixedStyleIsOpenToEverybody()
    {
        // The style has no creator and is Fixed, yet edit, post and delete all succeed without a
        // dialog. The delete also removes the style's font row.
        Fixture f;
        QVERIFY(f.start());
        const int id
            = f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("common")}, {QStringLiteral("Fixed"), 1}});
        f.addFont(id);
        QVERIFY(f.openAt(id));
        QVERIFY(f.styles().edit());
        QVERIFY(f.styles().post());
        QVERIFY(f.styles().deleteRow());
        QCOMPARE(
            f.count(QStringLiteral("SELECT count(*) FROM EnvelopeStyle WHERE ID = :id"), {{QStringLiteral("id"), id}}),
            0);
        QCOMPARE(
            f.count(QStringLiteral("SELECT count(*) FROM EnvFont WHERE EnvID = :id"), {{QStringLiteral("id"), id}}), 0);
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // The afterDelete hook on the font dataset counts style rows at the moment the font row goes.
    // A count of 1 shows that the style still existed then, so the font row is deleted first.
    void deleteRemovesTheFontRowFirst()
    {
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("mine")}, {QStringLiteral("UserName"), Login}});
        const int fontId = f.addFont(id);
        QVERIFY(f.openAt(id));
        QCOMPARE(f.fonts().value(QStringLiteral("ID")).toInt(), fontId);
        int styleRowsWhenFontWent = -1;
        f.fonts().hooks.afterDelete = [&](RecordSet &) {
            styleRowsWhenFontWent = f.count(
                QStringLiteral("SELECT count(*) FROM EnvelopeStyle WHERE ID = :id"), {{QStringLiteral("id"), id}});
        };
        QVERIFY(f.styles().deleteRow());
        QCOMPARE(styleRowsWhenFontWent, 1);
        QCOMPARE(
            f.count(QStringLiteral("SELECT count(*) FROM EnvelopeStyle WHERE ID = :id"), {{QStringLiteral("id"), id}}),
            0);
        QCOMPARE(
            f.count(QStringLiteral("SELECT count(*) FROM EnvFont WHERE ID = :id"), {{QStringLiteral("id"), fontId}}),
            0);
        // The font list follows the style that is current now.
        QCOMPARE(f.fonts().value(QStringLiteral("EnvID")), f.styles().value(QStringLiteral("ID")));
    }

    // Deleting works for a style that has no font row. It also works while the font dataset is
    // closed, and the style's font row is still removed from the table.
    void deleteWithoutFontRowOrShownFonts()
    {
        Fixture f;
        QVERIFY(f.start());
        const int bare = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("no font")}, {QStringLiteral("UserName"), Login}});
        const int other = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("fonts closed")}, {QStringLiteral("UserName"), Login}});
        f.addFont(other);
        QVERIFY(f.openAt(bare));
        QVERIFY(f.styles().deleteRow());
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM EnvelopeStyle WHERE ID = :id"),
                     {{QStringLiteral("id"), bare}}),
            0);
        // With the font list closed the style's font row still goes with it.
        f.fonts().close();
        QVERIFY(f.styles().locate(QStringLiteral("ID"), other));
        QVERIFY(f.styles().deleteRow());
        QCOMPARE(
            f.count(QStringLiteral("SELECT count(*) FROM EnvFont WHERE EnvID = :id"), {{QStringLiteral("id"), other}}),
            0);
    }

    // Another user's style cannot be deleted by Login, even when it is not Fixed. The warning has
    // only Abort, the current row stays, and both the style row and the font row remain, with the
    // font list still showing one row.
    void foreignStyleCannotBeDeleted()
    {
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("hanako's")}, {QStringLiteral("UserName"), Other}});
        f.addFont(id);
        QVERIFY(f.openAt(id));
        const DataResult refused = f.styles().deleteRow();
        QVERIFY(refused.refused());
        QCOMPARE(m_dialogs.messages(), QStringList {ForeignStyleDeleteMessage});
        QCOMPARE(m_dialogs.calls.first().kind, MsgKind::Warning);
        QCOMPARE(m_dialogs.calls.first().buttons, MsgButtons(MsgButton::Abort));
        QCOMPARE(f.styles().value(QStringLiteral("ID")).toInt(), id);
        QCOMPARE(
            f.count(QStringLiteral("SELECT count(*) FROM EnvelopeStyle WHERE ID = :id"), {{QStringLiteral("id"), id}}),
            1);
        QCOMPARE(
            f.count(QStringLiteral("SELECT count(*) FROM EnvFont WHERE EnvID = :id"), {{QStringLiteral("id"), id}}), 1);
        QCOMPARE(f.fonts().recordCount(), 1);
    }

    // The rows run the postcard preset with the style's Hagaki flag on and off.
    void postcardPreset_data()
    {
        QTest::addColumn<bool>("hagaki");
        QTest::newRow("zip boxes on") << true;
        QTest::newRow("zip boxes off") << false;
    }
    // The preset starts an edit by itself on a 235 x 120 style. It sets the postcard size and
    // every item position, and leaves LeftMargin and ColCount alone. It fills the zip-box values
    // only when Hagaki is set. After posting, the sheet is named as a postcard.
    void postcardPreset()
    {
        QFETCH(bool, hagaki);
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("card")}, {QStringLiteral("EnveloHeight"), 235},
                {QStringLiteral("EnveloWidth"), 120}, {QStringLiteral("Hagaki"), hagaki ? 1 : 0},
                {QStringLiteral("LeftMargin"), 1}, {QStringLiteral("UserName"), Login}});
        QVERIFY(f.openAt(id));
        Dataset &q = f.styles();
        QVERIFY(f.rules->ActionHagakiStandard());
        QCOMPARE(q.state(), DatasetState::Edit);
        const QList<std::pair<const char *, double>> expected = {
            {"EnveloHeight", 148},
            {"EnveloWidth", 100},
            {"PostTop", 14},
            {"PostLeft", 45},
            {"Add1Top", 45},
            {"Add1Left", 20},
            {"Add2Top", 55},
            {"Add2Left", 20},
            {"Name1Top", 65},
            {"Name1Left", 20},
            {"Name2Top", 75},
            {"Name2Left", 20},
            {"PostBarCodeTop", 100},
            {"PostBarCodeLeft", 20},
            {"CustCodeTop", 85},
            {"CustCodeLeft", 30},
        };
        for (const auto &[column, value] : expected)
            QCOMPARE(q.value(QString::fromLatin1(column)).toDouble(), value);
        QCOMPARE(q.value(QStringLiteral("LeftMargin")).toDouble(), 1.0);
        QCOMPARE(q.value(QStringLiteral("ColCount")).toInt(), 1);
        if (hagaki) {
            QCOMPARE(q.value(QStringLiteral("PostFrameTop")).toDouble(), 12.0);
            // The expected values are float constants widened to double, which is what the buffer
            // holds; a plain 44.3 would differ in the last bits.
            QCOMPARE(q.value(QStringLiteral("PostFrameLeft")).toDouble(), double(44.3f));
            QCOMPARE(q.value(QStringLiteral("PostFrameWidthA")).toDouble(), double(19.7f));
            QCOMPARE(q.value(QStringLiteral("PostFrameWidthB")).toDouble(), double(21.6f));
            QCOMPARE(q.value(QStringLiteral("PostFrameWidthC")).toDouble(), double(47.7f));
        } else {
            for (const char *column :
                {"PostFrameTop", "PostFrameLeft", "PostFrameWidthA", "PostFrameWidthB", "PostFrameWidthC"})
                QVERIFY2(q.value(QString::fromLatin1(column)).isNull(), column);
        }
        QVERIFY(q.post());
        QCOMPARE(f.stored(id, QStringLiteral("PostBarCodeTop")).toDouble(), 100.0);
        QCOMPARE(q.value(QStringLiteral("PaperName")).toString(), QStringLiteral("はがき"));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // A label 99 mm high: the preset starts an edit whose Top limit is 99, so it stops at
    // PostBarCodeTop := 100 and keeps what it assigned before.
    void postcardPresetStopsAtTheFirstRefusedValue()
    {
        // The edit starts on a 297-high sheet in 3 rows, so the Top limit is 297 / 3 = 99 even
        // though the preset sets the postcard size. Values assigned before the refusal stay in the
        // buffer (148, 100, 14, 75). Later ones keep their old values, the dataset stays in Edit,
        // and the table still holds 297 because nothing was posted.
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("three rows")},
            {QStringLiteral("EnveloHeight"), 297}, {QStringLiteral("EnveloWidth"), 210},
            {QStringLiteral("RowCount"), 3}, {QStringLiteral("PostBarCodeTop"), 30},
            {QStringLiteral("PostBarCodeLeft"), 7}, {QStringLiteral("CustCodeTop"), 2},
            {QStringLiteral("CustCodeLeft"), 3}, {QStringLiteral("Hagaki"), 1}, {QStringLiteral("UserName"), Login}});
        QVERIFY(f.openAt(id));
        Dataset &q = f.styles();
        const DataResult refused = f.rules->ActionHagakiStandard();
        QVERIFY(refused.refused());
        QCOMPARE(refused.message, rangeMessage(100, "PostBarCodeTop", 99));
        QCOMPARE(m_dialogs.messages(), QStringList {refused.message});
        QCOMPARE(q.state(), DatasetState::Edit);
        QCOMPARE(q.value(QStringLiteral("EnveloHeight")).toDouble(), 148.0);
        QCOMPARE(q.value(QStringLiteral("EnveloWidth")).toDouble(), 100.0);
        QCOMPARE(q.value(QStringLiteral("PostTop")).toDouble(), 14.0);
        QCOMPARE(q.value(QStringLiteral("Name2Top")).toDouble(), 75.0);
        QCOMPARE(q.value(QStringLiteral("PostBarCodeTop")).toDouble(), 30.0);
        QCOMPARE(q.value(QStringLiteral("PostBarCodeLeft")).toDouble(), 7.0);
        QCOMPARE(q.value(QStringLiteral("CustCodeTop")).toDouble(), 2.0);
        QVERIFY(q.value(QStringLiteral("PostFrameTop")).isNull()); // the zip-box preset never ran
        QCOMPARE(f.stored(id, QStringLiteral("EnveloHeight")).toDouble(), 297.0);
    }

    // The zip-box values are posted and read back. The stored PostFrameLeft equals 44.3f widened,
    // and the record's PostFrameWidthC equals the float 47.7f, so the single-precision values
    // survive storage.
    void zipBoxPresetKeepsTheSingleValues()
    {
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("boxes")}, {QStringLiteral("EnveloHeight"), 148},
                {QStringLiteral("EnveloWidth"), 100}, {QStringLiteral("UserName"), Login}});
        QVERIFY(f.openAt(id));
        QVERIFY(f.rules->ActionHagakiPostFrameStandard());
        QVERIFY(f.styles().post());
        QCOMPARE(f.stored(id, QStringLiteral("PostFrameLeft")).toDouble(), double(44.3f));
        QCOMPARE(f.stored(id, QStringLiteral("PostFrameTop")).toDouble(), 12.0);
        QCOMPARE(f.rules->CurrentStyle().PostFrameWidthC, 47.7f);
    }

    // The list shows private styles only to their creator. Public ones, and starter styles with no
    // creator, show for every login.
    void privateStylesListedForTheirCreatorOnly()
    {
        Fixture f;
        QVERIFY(f.start());
        f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("taro private")},
            {QStringLiteral("UserName"), Login}, {QStringLiteral("Private"), 1}});
        f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("hanako private")},
            {QStringLiteral("UserName"), Other}, {QStringLiteral("Private"), 1}});
        f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("hanako public")},
            {QStringLiteral("UserName"), Other}, {QStringLiteral("Private"), 0}});
        // Each call resets the statement and the login parameter and then reopens the list. It
        // returns an empty list if the open fails, so the contains checks below fail too.
        auto listed = [&](const QString &login) {
            f.styles().setSql(StyleListStatement(StyleListKind::AllStyles));
            f.styles().setParams({{QStringLiteral("UserName"), login}});
            QStringList names;
            if (!f.styles().open())
                return names;
            for (int pos = 0; pos < f.styles().rowCount(); ++pos)
                names << f.styles().valueAt(pos, QStringLiteral("EnvelopeName")).toString();
            return names;
        };
        const QStringList forTaro = listed(Login);
        QVERIFY(forTaro.contains(QStringLiteral("taro private")));
        QVERIFY(forTaro.contains(QStringLiteral("hanako public")));
        QVERIFY(!forTaro.contains(QStringLiteral("hanako private")));
        QVERIFY(forTaro.contains(QStringLiteral("はがき 縦書き"))); // starter styles belong to nobody
        const QStringList forHanako = listed(Other);
        QVERIFY(!forHanako.contains(QStringLiteral("taro private")));
        QVERIFY(forHanako.contains(QStringLiteral("hanako private")));
    }

    // The new name is "New(n)_" plus the text after the first underscore, or the whole base when
    // there is none. n is the smallest number from 1 whose name is not taken. For example,
    // "New(2)_A4 12面" keeps "A4 12面" and gets n = 1 because New(1) is free.
    void makeNewStyleName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after the first underscore") << "A_B_C" << QStringList() << "New(1)_B_C";
        QTest::newRow("no underscore") << "ABC" << QStringList() << "New(1)_ABC";
        QTest::newRow("copy of a copy") << "New(2)_A4 12面" << QStringList {QStringLiteral("New(2)_A4 12面")}
                                        << "New(1)_A4 12面";
        QTest::newRow("next free number")
            << QStringLiteral("新登録ラベル")
            << QStringList {QStringLiteral("New(1)_新登録ラベル"), QStringLiteral("New(2)_新登録ラベル")}
            << QStringLiteral("New(3)_新登録ラベル");
    }
    void makeNewStyleName()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, taken);
        // The free function takes the taken-name test as a callable, so each row supplies its list
        // through a lambda.
        QTEST(MakeNewStyleName(base, [&](const QString &name) { return taken.contains(name); }), "expected");
    }

    // The member overload asks the table. Another user's private row counts as taken, so "O'Brien"
    // gets number 2. The second name matches no row, so number 1 is free.
    void makeNewStyleNameLooksUpTheTable()
    {
        // All 256 taken: the last, existing, name is returned.
        QCOMPARE(
            MakeNewStyleName(QStringLiteral("X"), [](const QString &) { return true; }), QStringLiteral("New(256)_X"));

        Fixture f;
        QVERIFY(f.start());
        // Private rows of others count too; a quote in the name is only a character.
        f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("New(1)_O'Brien")},
            {QStringLiteral("UserName"), Other}, {QStringLiteral("Private"), 1}});
        QCOMPARE(f.rules->MakeNewStyleName(QStringLiteral("O'Brien")), QStringLiteral("New(2)_O'Brien"));
        QCOMPARE(f.rules->MakeNewStyleName(QStringLiteral("x' OR '1'='1")), QStringLiteral("New(1)_x' OR '1'='1"));
        QVERIFY(f.rules->StyleNameTaken(QStringLiteral("New(1)_O'Brien")));
        QVERIFY(f.rules->HasAnyStyle());
    }

    // The ID arrives as text. An empty ID, an ID with no row, and an ID followed by other text all
    // give an empty name.
    void orgEnvelopeName()
    {
        Fixture f;
        QVERIFY(f.start());
        const int id = f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("元の名前")}});
        QCOMPARE(f.rules->OrgEnvelopeName(QString::number(id)), QStringLiteral("元の名前"));
        QCOMPARE(f.rules->OrgEnvelopeName(QString()), QString());
        QCOMPARE(f.rules->OrgEnvelopeName(QStringLiteral("99999")), QString());
        QCOMPARE(f.rules->OrgEnvelopeName(QString::number(id) + QStringLiteral(" or 1=1")), QString());
    }

    // EnvSQL1 is the lowercased statement before its ORDER BY clause, without the line break in
    // front of it. EnvSort0 is the lowercased clause without its trailing line break, or empty
    // when there is none. Text inside quotes keeps its case and is not searched for the clause.
    void analyseListQuery_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sql1");
        QTest::addColumn<QString>("sort0");
        QTest::newRow("list file")
            << "SELECT * FROM EnvelopeStyle\r\nWHERE (ColCount > 1)\r\nORDER BY EnveloWidth, ID\r\n"
            << "select * from envelopestyle\r\nwhere (colcount > 1)"
            << "order by envelowidth, id";
        QTest::newRow("no sort clause") << "SELECT *\r\nFROM EnvelopeStyle"
                                        << "select *\r\nfrom envelopestyle"
                                        << "";
        // A login name keeps its letters, and an "order" inside it is no sort clause.
        QTest::newRow("quoted login name") << "SELECT * FROM EnvelopeStyle WHERE (UserName = 'Border''s') ORDER BY ID"
                                           << "select * from envelopestyle where (username = 'Border''s')"
                                           << "order by id";
    }
    void analyseListQuery()
    {
        QFETCH(QString, sql);
        const StyleListQueryParts parts = AnalyseStyleListQuery(sql);
        QTEST(parts.EnvSQL1, "sql1");
        QTEST(parts.EnvSort0, "sort0");
        // EnvSQL0 keeps the whole statement and differs from the input at most in letter case.
        QCOMPARE(parts.EnvSQL0.toLower(), sql.toLower());
    }

    // Closing the dataset while a style is current stores that style's ID in SaveEnvRecID. After
    // the list is reopened, AfterOpenAnalysis locates it again and splits the list statement into
    // EnvSQL0, EnvSQL1 and EnvSort0, with the named login parameter kept in lower case.
    void afterOpenReturnsToTheLastStyle()
    {
        setLogin(QStringLiteral("Border"));
        Fixture f;
        QVERIFY(f.start());
        const int own = f.addStyle({{QStringLiteral("EnvelopeName"), QStringLiteral("own private")},
            {QStringLiteral("EnveloHeight"), 148}, {QStringLiteral("EnveloWidth"), 100},
            {QStringLiteral("UserName"), QStringLiteral("Border")}, {QStringLiteral("Private"), 1}});
        QVERIFY(f.openAt(own));
        f.styles().close();
        QCOMPARE(f.atena.SaveEnvRecID, own);

        const QString list = StyleListStatement(StyleListKind::Envelopes);
        f.styles().setSql(list);
        f.styles().setParams({{QStringLiteral("UserName"), QStringLiteral("Border")}});
        QVERIFY(f.styles().open());
        f.rules->AfterOpenAnalysis();
        QCOMPARE(f.styles().value(QStringLiteral("ID")).toInt(), own);
        QCOMPARE(f.atena.EnvSQL0, AnalyseStyleListQuery(list).EnvSQL0);
        QVERIFY(f.atena.EnvSQL1.contains(QStringLiteral(":username")));
        QCOMPARE(f.atena.EnvSort0, QStringLiteral("order by (enveloheight+envelowidth), envelowidth, id"));
        // The two parts make a working query again, which still lists the private style.
        const int listed = f.styles().rowCount();
        // The login parameter set above is still in place, so joining EnvSQL1 and EnvSort0 with a
        // line break lists the same number of rows, including the private style.
        f.styles().setSql(f.atena.EnvSQL1 + QStringLiteral("\r\n") + f.atena.EnvSort0);
        QVERIFY(f.styles().open());
        QCOMPARE(f.styles().rowCount(), listed);
        QVERIFY(f.styles().locate(QStringLiteral("ID"), own));

        // No remembered style in the list: the first row stays current.
        f.styles().close();
        // This ID is not in the list, so AfterOpenAnalysis has nothing to locate and leaves the
        // first row current.
        f.atena.SaveEnvRecID = 999999;
        QVERIFY(f.styles().open());
        const QVariant first = f.styles().value(QStringLiteral("ID"));
        f.rules->AfterOpenAnalysis();
        QCOMPARE(f.styles().value(QStringLiteral("ID")), first);
    }

    // currentStyleChanged fires once on open and once for each move. While reactions are
    // suspended, neither a move nor an edit fires it. Cancel ends the edit after reactions are
    // resumed.
    void scrollReactionsCanBeSuspended()
    {
        Fixture f;
        QVERIFY(f.start());
        QSignalSpy scrolled(f.rules.get(), &StyleRules::currentStyleChanged);
        QVERIFY(f.styles().open());
        QVERIFY(f.styles().next());
        QCOMPARE(scrolled.count(), 2); // open, then the move
        f.rules->setReactionsSuspended(true);
        QVERIFY(f.styles().next());
        QVERIFY(f.styles().edit());
        QCOMPARE(scrolled.count(), 2);
        f.rules->setReactionsSuspended(false);
        QVERIFY(f.styles().cancel());
    }

    // Every shipped style opens with its font row and a usable label size, and its items lie on
    // the label, so editing it starts within the position limits.
    void starterStylesAreComplete()
    {
        // A new database holds at least six starter styles. Each one has no creator, exactly one
        // font row pointing at its ID with a Name1 font, positive label sizes matching LabelWidth,
        // and NumOfCut equal to columns times rows. Each item position lies within 0 and the label
        // size rounded half to even, the same bounds the edit limits use.
        Fixture f;
        QVERIFY(f.start());
        QVERIFY(f.styles().open());
        QVERIFY(f.fonts().open());
        QStringList kinds;
        QVERIFY(f.styles().rowCount() >= 6);
        for (int pos = 0; pos < f.styles().rowCount(); ++pos) {
            QVERIFY(f.styles().setCurrentRow(pos));
            const EnvelopeStyleRecord style = f.rules->CurrentStyle();
            const QByteArray name = style.EnvelopeName.toUtf8();
            QVERIFY2(style.UserName.isEmpty(), name);
            QCOMPARE(f.fonts().recordCount(), 1);
            QCOMPARE(f.fonts().value(QStringLiteral("EnvID")).toInt(), style.ID);
            QVERIFY2(!f.rules->CurrentFont()[FontItem::Name1].Name.isEmpty(), name);
            const double width = f.styles().value(QStringLiteral("LabelWidth")).toDouble();
            const double height = f.styles().value(QStringLiteral("LabelHeight")).toDouble();
            QVERIFY2(width > 0 && height > 0, name);
            QCOMPARE(width, LabelWidth(style));
            QCOMPARE(f.styles().value(QStringLiteral("NumOfCut")).toInt(), style.ColCount * style.RowCount);
            for (StyleItem item : AllStyleItems) {
                QVERIFY2(style.top(item) >= 0 && style.top(item) <= RoundHalfEven(height), name);
                QVERIFY2(style.left(item) >= 0 && style.left(item) <= RoundHalfEven(width), name);
            }
            const QString paper = f.styles().value(QStringLiteral("PaperName")).toString();
            // HoriVerti 1 marks vertical writing and any other value horizontal. Labels are keyed
            // by columns, rows and paper, and single sheets by paper, writing direction and a
            // zip-box marker when Hagaki is set; for example, a 2 x 6 A4 sheet gives "2x6A4".
            const QString writing = style.HoriVerti == 1 ? QStringLiteral("縦") : QStringLiteral("横");
            if (f.styles().value(QStringLiteral("IsLabel")).toBool())
                kinds << QStringLiteral("%1x%2").arg(style.ColCount).arg(style.RowCount) + paper;
            else
                kinds << paper + writing + (style.Hagaki ? QStringLiteral("枠") : QString());
        }
        for (const char *kind : {"はがき横枠", "はがき縦枠", "長形3号縦枠", "2x6A4", "3x8A4"})
            QVERIFY2(kinds.contains(QString::fromUtf8(kind)), qPrintable(kinds.join(u' ')));
    }
};

// Runs the slots under a QCoreApplication without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestStyleRules)
#include "tst_style_rules.moc"
