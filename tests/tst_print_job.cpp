/*
 * Tests ActionPrint and ActionPrintFromSpool. A run builds its rows from a count of copies per
 * address and a start position, then hands them to a report callback that returns whether the user
 * printed. init fixes the platform identity, installs a last-print recorder, starts a database,
 * adds two locked styles owned by another user (a 2×5 sheet and a single piece) and the sender
 * block 本社, and selects the sheet. Printed runs are checked through the PrintUserStyle row, the
 * last-use columns, 最後の印刷.json and the stored options; unprinted runs must leave them all alone.
 * cleanup clears the recorder, the processing view and the identity, so the next test starts
 * without them.
 */
#include "print/print_job.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "common/processing.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "datamodule/memory_tables.h"
#include "print/print_data_spool.h"
#include "print/print_option_store.h"

#include "test_support.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the LineNo column in row order. In the expectations, filler rows show as -99.
QList<int> lineNos(const RecordSet &set)
{
    QList<int> numbers;
    for (int pos = 0; pos < set.rowCount(); ++pos)
        numbers.append(set.valueAt(pos, QStringLiteral("LineNo")).toInt());
    return numbers;
}

// Returns the first column of the first row, or -1 when the query gives no row, so a failed count
// cannot pass as 0.
int countRows(TAtenaDB &atena, const QString &sql)
{
    auto query = atena.db().select(sql);
    return query.next() ? query.value(0).toInt() : -1;
}

// Returns an invalid QVariant when no row comes back; isNull also holds for that, so the callers'
// null checks treat it as an empty column.
QVariant selectValue(TAtenaDB &atena, const QString &sql, const QVariantMap &params = {})
{
    auto query = atena.db().select(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

// Every field of a report row, for comparing two runs.
QString rowText(const AddressRecord &row)
{
    // Puts every field into one string, PrintB as Y or N, so that comparing two runs also compares
    // any field that differs.
    return QStringList {QString::number(row.LineNo), row.CustCode, row.Name1, row.Name2, row.PostCode, row.Add1,
        row.Add2, row.Bunrui, row.PrintB ? QStringLiteral("Y") : QStringLiteral("N"), row.PostBarCode3, row.Add1Kanji,
        row.Add2Kanji}
        .join(u'|');
}

QStringList rowTexts(const PrintRows &rows)
{
    QStringList texts;
    for (qint64 i = 0; i < rows.count; ++i)
        texts.append(rowText(rows.at(i)));
    return texts;
}

// Returns an empty array when the file cannot be opened. Two unprinted runs, neither of which
// writes the last-print file, therefore compare equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One call of the last-print recorder: the file path it was given and the options of the run.
struct RecorderCall
{
    QString path;
    PrintOptions options;
};

} // namespace

class TestPrintJob : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    QList<RecorderCall> m_recorded;
    // Id of the 2×5 style, which later checks match against PrintEnvID and the EnvelopeStyle row.
    int m_styleId = 0;

    // A style of another user, locked against changes by others, and a sender block.
    int addStyle(const QString &name, int cols, int rows)
    {
        // The style is inserted as 297 by 210 with zero margins and spacing, Fixed set to 1, and
        // owned by another user name. The result is its new id, or 0 when the insert fails, which
        // init's > 0 check catches.
        const SqlResult result = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, "
                           "TopMargin, BottomMargin, LeftMargin, RightMargin, ColumnSpace, Fixed, UserName) "
                           "VALUES (:name, 297, 210, :cols, :rows, 0, 0, 0, 0, 0, 1, :user)"),
            {{QStringLiteral("name"), name}, {QStringLiteral("cols"), cols}, {QStringLiteral("rows"), rows},
                {QStringLiteral("user"), QStringLiteral("someone")}});
        return result.ok ? result.lastInsertId.toInt() : 0;
    }

    void useStyle(const QString &name)
    {
        // The query is closed and reopened so it sees rows inserted through raw SQL. The located
        // row is the style the next run prints with.
        Dataset &styles = *m_atena->EnvelopeStyleQ;
        styles.close();
        QVERIFY(styles.open());
        QVERIFY(styles.locate(QStringLiteral("EnvelopeName"), name));
    }

    void fillPrintData(int count) { fillPrintData(1, count); }
    // The print data of addresses first to last (the list holds just these).
    void fillPrintData(int first, int last)
    {
        // The address list is rebuilt with exactly these rows, all with zip 1000001.
        // ActionPrintDataSet then copies them into CustDataPT and fills in fields such as
        // PostBarCode3.
        MemTable &list = *m_atena->CustDataMT;
        list.open();
        list.emptyTable();
        for (int i = first; i <= last; ++i) {
            QVERIFY(list.appendRecord(
                {{QStringLiteral("LineNo"), i}, {QStringLiteral("Name1"), QStringLiteral("宛名%1").arg(i)},
                    {QStringLiteral("PostCode"), QStringLiteral("1000001")},
                    {QStringLiteral("Add1"), QStringLiteral("東京都千代田区千代田%1-1").arg(i)}}));
        }
        QVERIFY(ActionPrintDataSet(*m_atena, std::nullopt).result);
    }

    // The report stand-in: notes what it ran over and answers as the user did.
    ReportRun report(bool print, QList<int> *seen, QStringList *names = nullptr)
    {
        // When the run calls the report, it reads CustDataPT as the run has arranged it. It stores
        // the line numbers, and the Name1 values if names is given. It returns print as the user's
        // answer: true means printed, false means the preview was closed.
        return [this, print, seen, names] {
            const MemTable &data = *m_atena->CustDataPT;
            *seen = lineNos(data);
            if (names) {
                for (int pos = 0; pos < data.rowCount(); ++pos)
                    names->append(data.valueAt(pos, QStringLiteral("Name1")).toString());
            }
            return print;
        };
    }

    QString lastPrintPath() const { return UserJsonPath(QStringLiteral("最後の印刷.json")); }

private slots:
    void init()
    {
        // The login name contains a single quote; the history row must store it unchanged.
        m_folder = std::make_unique<TestProgramFolder>(
            PlatformIdentity {QStringLiteral("PC01"), QStringLiteral("o'hara"), QStringLiteral("192.168.001.010"),
                QStringLiteral("Debian GNU/Linux 12 x86_64 64-bit"), QStringLiteral("1920×1080")});
        m_recorded.clear();
        // The recorder is installed before the database starts and is cleared in cleanup.
        SetLastPrintRecorder([this](const QString &path, const PrintOptions &options) {
            m_recorded.append({path, options});
        });
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        m_styleId = addStyle(QStringLiteral("A4 10面"), 2, 5);
        QVERIFY(m_styleId > 0);
        QVERIFY(addStyle(QStringLiteral("はがき単票"), 1, 1) > 0);
        // The sender block's frame is 20 high. refusedBeforeAnythingChanges raises it to 70 to get
        // the out-of-place refusal.
        QVERIFY(m_atena->db().exec(
            QStringLiteral("INSERT INTO Signature (Title, FTop, FLeft, FWidth, FHeight, TTop, TLeft) "
                           "VALUES ('本社', 5, 5, 40, 20, 1, 1)")));
        QVERIFY(m_atena->SignatureQ->open());
        // The block printed is 本社 (a new database also holds the sample block).
        QVERIFY(m_atena->SignatureQ->locate(QStringLiteral("Title"), QStringLiteral("本社")));
        useStyle(QStringLiteral("A4 10面"));
    }
    void cleanup()
    {
        m_atena.reset();
        SetLastPrintRecorder(nullptr);
        SetProcessingView(nullptr);
        ResetPlatformIdentity();
    }

    void runRowsAndRestore_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QList<int>>("expected");
        // Start 4 leaves three empty places before the first address, and count 3 repeats each
        // address three times: 3 + 3×3 = 12 rows.
        const QList<int> threeEachAfterThreeFillers = {-99, -99, -99, 1, 1, 1, 2, 2, 2, 3, 3, 3};
        QTest::newRow("2x5, count 3, start 4, closed unprinted")
            << QStringLiteral("A4 10面") << 3 << 4 << false << threeEachAfterThreeFillers;
        QTest::newRow("2x5, count 3, start 4, printed")
            << QStringLiteral("A4 10面") << 3 << 4 << true << threeEachAfterThreeFillers;
        QTest::newRow("2x5, plain run") << QStringLiteral("A4 10面") << 1 << 1 << false << QList<int> {1, 2, 3};
        // Start 99 on a sheet of ten places gives nine fillers, the same as start 10 would.
        QTest::newRow("2x5, start past the sheet") << QStringLiteral("A4 10面") << 1 << 99 << false
                                                   << QList<int> {-99, -99, -99, -99, -99, -99, -99, -99, -99, 1, 2, 3};
        // On a single-piece style there is no sheet to offset, so start 4 gives no fillers, only
        // two copies of each address.
        QTest::newRow("single piece ignores the start")
            << QStringLiteral("はがき単票") << 2 << 4 << false << QList<int> {1, 1, 2, 2, 3, 3};
    }
    void runRowsAndRestore()
    {
        QFETCH(QString, style);
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(bool, printed);
        QFETCH(QList<int>, expected);
        useStyle(style);
        fillPrintData(3);
        MemTable &data = *m_atena->CustDataPT;
        QVERIFY(data.setCurrentRow(1));
        int scrolls = 0;
        // The hook is set before the run so the checks after it can show the run put back this
        // handler, not one of its own.
        data.hooks.afterScroll = [&scrolls](RecordSet &) { ++scrolls; };

        QList<int> seen;
        QStringList names;
        const PrintJobResult result
            = ActionPrint(*m_atena, PrintOptions {}, {count, start}, report(printed, &seen, &names), m_folder->dialogs);
        QCOMPARE(result.outcome, printed ? PrintJobResult::Outcome::Printed : PrintJobResult::Outcome::NotPrinted);
        QCOMPARE(seen, expected);
        // reportRows counts every row the report received, fillers and copies included.
        QCOMPARE(result.reportRows, int(expected.size()));
        // Copies carry their address; fillers carry nothing.
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(names.at(i), seen.at(i) < 0 ? QString() : QStringLiteral("宛名%1").arg(seen.at(i)));

        // Each address once again, on the row the user was on, with the user's scroll handler.
        QCOMPARE(lineNos(data), (QList<int> {1, 2, 3}));
        // Row 1 was current before the run, and the print data is back on it after the rows are
        // restored.
        QCOMPARE(data.currentRow(), 1);
        QVERIFY(data.value(QStringLiteral("PostBarCode3")).isValid());
        // A snapshot of the print data before the run is written whether or not the user printed.
        QVERIFY(QFile::exists(UserJsonPath(QStringLiteral("TempBeforPrintData.json"))));
        QVERIFY(result.showPreviewBarcode);
        scrolls = 0;
        data.first();
        QCOMPARE(scrolls, 1);
        // The run's changes to the print data are not recorded: recording is on again and the
        // history is still empty.
        QVERIFY(m_atena->CustDataPTEditHistryRecord);
        QVERIFY(m_atena->CustDataPEditHistoryT->isEmpty());
        QVERIFY(m_folder->dialogs.calls.isEmpty());
    }

    // A caller about to end leaves the run's rows in place; the snapshot is written all the same
    // and holds the print data as it was before the run.
    void leftAsTheRunMadeIt()
    {
        // Start 2 gives one filler, and count 2 gives each of three addresses twice: 1 + 6 = 7
        // rows, which stay in CustDataPT.
        fillPrintData(3);
        const QString barcode = m_atena->CustDataPT->valueAt(2, QStringLiteral("PostBarCode3")).toString();
        QVERIFY(!barcode.isEmpty());
        QList<int> seen;
        const PrintJobResult result = ActionPrint(
            *m_atena, PrintOptions {}, {2, 2}, report(false, &seen), m_folder->dialogs, AfterPrintRun::Leave);
        QCOMPARE(result.outcome, PrintJobResult::Outcome::NotPrinted);
        const QList<int> run = {-99, 1, 1, 2, 2, 3, 3};
        QCOMPARE(seen, run);
        QCOMPARE(lineNos(*m_atena->CustDataPT), run);
        QVERIFY(m_atena->CustDataPTEditHistryRecord);

        // The snapshot is loaded with the print table's own fields. It holds the three addresses
        // in their order, with the barcode computed before the run.
        MemTable snapshot;
        snapshot.setFields(CustDataPTFields());
        QVERIFY(snapshot.load(UserJsonPath(QStringLiteral("TempBeforPrintData.json"))));
        QCOMPARE(lineNos(snapshot), (QList<int> {1, 2, 3}));
        QCOMPARE(snapshot.valueAt(2, QStringLiteral("PostBarCode3")).toString(), barcode);
        QCOMPARE(snapshot.valueAt(2, QStringLiteral("Name1")).toString(), QStringLiteral("宛名3"));
    }

    void longRunsShowTheirProgress()
    {
        // Records each call to show a bar. The position is not taken from the view but read inside
        // the run through ProcessingPosition.
        struct View : ProcessingView
        {
            QStringList messages;
            QList<int> maxima;
            void showProgress(const QString &message, int maximum, bool) override
            {
                messages.append(message);
                maxima.append(maximum);
            }
            void setPosition(int) override { }
            void closeProgress() override { }
        } view;
        SetProcessingView(&view);
        fillPrintData(30);
        int position = 0;
        const auto run = [&] {
            // The report walks the rows; each one moves the bar.
            MemTable &data = *m_atena->CustDataPT;
            for (data.first(); !data.eof(); data.next()) { }
            // Walking 60 rows leaves the bar on the last one, position 59, counted from zero.
            position = ProcessingPosition();
            return false;
        };
        // 30 addresses twice over: 60 rows, more than the 50 that need a progress bar.
        ActionPrint(*m_atena, PrintOptions {}, {2, 1}, run, m_folder->dialogs);
        QCOMPARE(
            view.messages, QStringList {QStringLiteral("60件の印刷レイアウトを作成中！！ しばらくお待ちください")});
        QCOMPARE(view.maxima, QList<int> {60});
        QCOMPARE(position, 59);
        // The bar is closed again once the run ends.
        QVERIFY(!ProcessingShowing());

        // 30 rows: no progress bar.
        ActionPrint(*m_atena, PrintOptions {}, {1, 1}, run, m_folder->dialogs);
        // The 30-row run showed no bar, so the list still holds only the first message.
        QCOMPARE(view.messages.size(), 1);
        SetProcessingView(nullptr);
    }

    void closingThePreviewRecordsNothing()
    {
        fillPrintData(2);
        PrintOptions options;
        // With the sender block among the content, a printed run would also stamp the block's last
        // use. The checks show that closing the preview stamps nothing.
        options.SignPrintRadioGroup = int(PrintContent::AddressAndSender);
        QList<int> seen;
        const PrintJobResult result = ActionPrint(*m_atena, options, {}, report(false, &seen), m_folder->dialogs);
        QCOMPARE(result.outcome, PrintJobResult::Outcome::NotPrinted);
        QCOMPARE(countRows(*m_atena, QStringLiteral("SELECT count(*) FROM PrintUserStyle")), 0);
        QVERIFY(!QFile::exists(lastPrintPath()));
        QVERIFY(m_recorded.isEmpty());
        QVERIFY(m_atena->PrintOptionMemT->isEmpty());
        QVERIFY(selectValue(*m_atena, QStringLiteral("SELECT LastUseDateTime FROM EnvelopeStyle WHERE ID = :id"),
            {{QStringLiteral("id"), m_styleId}})
                    .isNull());
        QVERIFY(selectValue(*m_atena, QStringLiteral("SELECT LastUseDateTime FROM Signature WHERE Title = '本社'"))
                    .isNull());
        QVERIFY(m_atena->EnvelopeStyleQ->value(QStringLiteral("LastUseDateTime")).isNull());
    }

    void aRealPrintIsRecorded()
    {
        fillPrintData(2);
        // The style's own rules (the creator lock of this foreign Fixed style among them) are for
        // the user's edits; recording a print passes them by and leaves them in place.
        int refusedEdits = 0;
        // A hook that refuses every edit. The count stays at 0 through the run, so recording the
        // print does not go through the style query's edit.
        m_atena->EnvelopeStyleQ->hooks.beforeEdit = [&refusedEdits](RecordSet &) {
            ++refusedEdits;
            return false;
        };
        PrintOptions options;
        options.SignPrintRadioGroup = int(PrintContent::AddressAndSender);
        options.SamaComboBox = QStringLiteral("御中");
        options.CustCodePrintCheckBox = true;
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QList<int> seen;
        const PrintJobResult result = ActionPrint(*m_atena, options, {2, 2}, report(true, &seen), m_folder->dialogs);
        QCOMPARE(result.outcome, PrintJobResult::Outcome::Printed);
        QVERIFY2(result.message.isEmpty(), qPrintable(result.message));
        QCOMPARE(refusedEdits, 0);
        QVERIFY(m_atena->EnvelopeStyleQ->hooks.beforeEdit);
        // The same hook still refuses an edit made afterwards.
        QVERIFY(!m_atena->EnvelopeStyleQ->edit()); // the lock is still there for the user
        QCOMPARE(refusedEdits, 1);

        // The print history row, with every value bound (the login name holds a quote).
        QCOMPARE(countRows(*m_atena, QStringLiteral("SELECT count(*) FROM PrintUserStyle")), 1);
        auto row = m_atena->db().select(
            QStringLiteral("SELECT ComName, UserName, PrintEnvID, PrintLabelID, PrintTime FROM PrintUserStyle"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("PC01"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("o'hara"));
        QCOMPARE(row.value(2).toInt(), m_styleId);
        // This run writes no label id.
        QVERIFY(row.value(3).isNull());
        // before is one second earlier than the run, so the >= check holds for any time written
        // while the run was going.
        QVERIFY(QDateTime::fromString(row.value(4).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) >= before);
        // The open PrintUserStyle query also shows the new row.
        QCOMPARE(m_atena->PrintUserStyleQ->rowCount(), 1);

        // The last use of the style and of the sender block, stored.
        const QVariant styleUse
            = selectValue(*m_atena, QStringLiteral("SELECT LastUseDateTime FROM EnvelopeStyle WHERE ID = :id"),
                {{QStringLiteral("id"), m_styleId}});
        QVERIFY(QDateTime::fromString(styleUse.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) >= before);
        QCOMPARE(selectValue(*m_atena, QStringLiteral("SELECT LastUserName FROM EnvelopeStyle WHERE ID = :id"),
                     {{QStringLiteral("id"), m_styleId}})
                     .toString(),
            QStringLiteral("o'hara"));
        QVERIFY(!selectValue(*m_atena, QStringLiteral("SELECT LastUseDateTime FROM Signature WHERE Title = '本社'"))
                     .isNull());
        // The style query is left browsing the same style, not in edit.
        QCOMPARE(m_atena->EnvelopeStyleQ->state(), DatasetState::Browse);
        QCOMPARE(m_atena->EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("A4 10面"));

        // The printed data as it went to the report, in the history with its options.
        QVERIFY(QFile::exists(lastPrintPath()));
        MemTable printed;
        printed.setFields(CustDataPTFields());
        QVERIFY(printed.load(lastPrintPath()));
        // The run with start 2 and count 2 wrote its own rows, not the restored print data: one
        // filler, then each of two addresses twice.
        QCOMPARE(lineNos(printed), (QList<int> {-99, 1, 1, 2, 2}));
        QCOMPARE(m_recorded.size(), 1);
        QCOMPARE(m_recorded.first().path, lastPrintPath());
        QCOMPARE(m_recorded.first().options, options);
        // The options are stored in PrintOptionMemT under the last-print path, with the style name
        // and sender block title kept next to them.
        QVERIFY(LocatePrintOptions(*m_atena->PrintOptionMemT, lastPrintPath()));
        const StoredPrintOptions stored = PrintOptionsOfCurrentRow(*m_atena->PrintOptionMemT);
        QCOMPARE(stored.EnvelopeName, QStringLiteral("A4 10面"));
        QCOMPARE(stored.SignatureQTitle, QStringLiteral("本社"));
        QCOMPARE(stored.options.SamaComboBox, QStringLiteral("御中"));
        QVERIFY(stored.options.CustCodePrintCheckBox);

        // The print data itself is back as it was.
        QCOMPARE(lineNos(*m_atena->CustDataPT), (QList<int> {1, 2}));
    }

    void aStyleBeingEditedOnlyTakesTheTime()
    {
        fillPrintData(1);
        Dataset &styles = *m_atena->EnvelopeStyleQ;
        // A pending edit on the style, as the designer would leave it.
        QVERIFY(styles.edit());
        QVERIFY(styles.setValue(QStringLiteral("EnvelopeName"), QStringLiteral("変更中")));
        QList<int> seen;
        QCOMPARE(ActionPrint(*m_atena, PrintOptions {}, {}, report(true, &seen), m_folder->dialogs).outcome,
            PrintJobResult::Outcome::Printed);
        // The pending edit stays for the designer to post, now with the time of the print.
        QCOMPARE(styles.state(), DatasetState::Edit);
        QCOMPARE(styles.value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("変更中"));
        // The print time goes into the pending record only. LastUserName stays null and the
        // database column is not written.
        QVERIFY(styles.value(QStringLiteral("LastUseDateTime")).toDateTime().isValid());
        QVERIFY(styles.value(QStringLiteral("LastUserName")).isNull());
        QVERIFY(selectValue(*m_atena, QStringLiteral("SELECT LastUseDateTime FROM EnvelopeStyle WHERE ID = :id"),
            {{QStringLiteral("id"), m_styleId}})
                    .isNull());
        // Only addresses were printed: the sender block's last use is left alone.
        QVERIFY(selectValue(*m_atena, QStringLiteral("SELECT LastUseDateTime FROM Signature WHERE Title = '本社'"))
                    .isNull());
        // The print history row is still added.
        QCOMPARE(countRows(*m_atena, QStringLiteral("SELECT count(*) FROM PrintUserStyle")), 1);
    }

    void senderOnlyWithAnEmptyList()
    {
        // The print data was never built: the program has just started without an address file.
        PrintOptions options;
        // SenderOnly needs no addresses. The report gets a single row with SenderOnlyLineNo, the
        // print data stays empty, and showPreviewBarcode is off.
        options.SignPrintRadioGroup = int(PrintContent::SenderOnly);
        QList<int> seen;
        const PrintJobResult result = ActionPrint(*m_atena, options, {1, 1}, report(false, &seen), m_folder->dialogs);
        QCOMPARE(result.outcome, PrintJobResult::Outcome::NotPrinted);
        QCOMPARE(seen, QList<int> {SenderOnlyLineNo});
        QVERIFY(m_atena->CustDataPT->isEmpty());
        QVERIFY(!result.showPreviewBarcode);

        // With addresses present the sender-only page replaces them for the run alone.
        fillPrintData(3);
        QCOMPARE(ActionPrint(*m_atena, options, {2, 1}, report(false, &seen), m_folder->dialogs).outcome,
            PrintJobResult::Outcome::NotPrinted);
        // Count 2 with start 1 gives two sender pages and no fillers, both with LineNo 0. The
        // three addresses come back afterwards.
        QCOMPARE(seen, (QList<int> {0, 0}));
        QCOMPARE(lineNos(*m_atena->CustDataPT), (QList<int> {1, 2, 3}));
        QVERIFY(m_folder->dialogs.calls.isEmpty());
    }

    void refusedBeforeAnythingChanges_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<int>("content");
        QTest::addColumn<double>("frameHeight");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("outcome");
        // With no print rows the run is refused as NoData, even when content 1 is chosen.
        QTest::newRow("no print rows") << false << 0 << 20.0 << QStringLiteral("印刷対象データがありません！！")
                                       << int(PrintJobResult::Outcome::NoData);
        QTest::newRow("no print rows, with sender")
            << false << 1 << 20.0 << QStringLiteral("印刷対象データがありません！！")
            << int(PrintJobResult::Outcome::NoData);
        // With rows present, a frame height of 70 is refused as SignOutOfPlace, while the 20 from
        // init is accepted.
        QTest::newRow("sender block too tall") << true << 1 << 70.0 << QStringLiteral("署名の位置が不適当です。！！")
                                               << int(PrintJobResult::Outcome::SignOutOfPlace);
    }
    void refusedBeforeAnythingChanges()
    {
        QFETCH(bool, withRows);
        QFETCH(int, content);
        QFETCH(double, frameHeight);
        QFETCH(QString, message);
        QFETCH(int, outcome);
        if (withRows)
            fillPrintData(2);
        // Every Signature row is updated, the sample block as well, and the query is refreshed so
        // the run reads the new height.
        QVERIFY(m_atena->db().exec(
            QStringLiteral("UPDATE Signature SET FHeight = :h"), {{QStringLiteral("h"), frameHeight}}));
        QVERIFY(m_atena->SignatureQ->refresh());
        PrintOptions options;
        options.SignPrintRadioGroup = content;
        bool ran = false;
        const PrintJobResult result = ActionPrint(
            *m_atena, options, {3, 4}, [&ran] { return ran = true; }, m_folder->dialogs);
        QCOMPARE(int(result.outcome), outcome);
        QVERIFY(!ran);
        QCOMPARE(m_folder->dialogs.messages(), QStringList {message});
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Error);
        QCOMPARE(m_folder->dialogs.calls.first().buttons, MsgButtons(MsgButton::Ok));
        // The refusal comes before any change: the print data is unchanged and no snapshot is
        // written.
        QCOMPARE(lineNos(*m_atena->CustDataPT), (withRows ? QList<int> {1, 2} : QList<int> {}));
        QVERIFY(!QFile::exists(UserJsonPath(QStringLiteral("TempBeforPrintData.json"))));
    }
    // The command line keeps its print data in a spool, taken in pieces: its run shows the report
    // the rows the table run shows (copies, fillers, the sender-only row, every field) and keeps
    // the same "最後の印刷.json".
    void spooledRunPrintsWhatTheTableRunPrints_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("printed");
        QTest::newRow("2x5, count 3, start 4, printed")
            << QStringLiteral("A4 10面") << 3 << 4 << int(PrintContent::AddressOnly) << true;
        QTest::newRow("2x5, start past the sheet, not printed")
            << QStringLiteral("A4 10面") << 1 << 99 << int(PrintContent::AddressOnly) << false;
        QTest::newRow("single piece ignores the start")
            << QStringLiteral("はがき単票") << 2 << 4 << int(PrintContent::AddressAndSender) << true;
        QTest::newRow("sender only, two copies")
            << QStringLiteral("A4 10面") << 2 << 2 << int(PrintContent::SenderOnly) << true;
    }
    void spooledRunPrintsWhatTheTableRunPrints()
    {
        QFETCH(QString, style);
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(int, content);
        QFETCH(bool, printed);
        useStyle(style);
        PrintOptions options;
        options.SignPrintRadioGroup = content;

        fillPrintData(5);
        QStringList tableRows;
        const PrintJobResult table = ActionPrint(
            *m_atena, options, {count, start},
            [&] {
                // PrintRowsReader over CustDataPT gives the same row form the spooled report
                // receives, so both runs' rows go through rowText.
                tableRows = rowTexts(PrintRowsReader(*m_atena->CustDataPT));
                return printed;
            },
            m_folder->dialogs);
        // The table run's file is kept as bytes and then deleted, so the file compared afterwards
        // is the one the spooled run writes.
        const QByteArray tableJson = fileBytes(lastPrintPath());
        QFile::remove(lastPrintPath());

        // The same five addresses reach the spool in two pieces.
        PrintDataSpool spool;
        fillPrintData(1, 2);
        // takeRows moves the rows out of the print table, which is empty after the second piece.
        QVERIFY(spool.takeRows(*m_atena->CustDataPT));
        fillPrintData(3, 5);
        QVERIFY(spool.takeRows(*m_atena->CustDataPT));
        QVERIFY(m_atena->CustDataPT->isEmpty());
        QCOMPARE(spool.printRowCount(), 5);
        QStringList spooledRows;
        const PrintJobResult spooled = ActionPrintFromSpool(
            *m_atena, options, {count, start}, spool,
            [&](const PrintRows &rows) {
                spooledRows = rowTexts(rows);
                return printed;
            },
            m_folder->dialogs);

        QCOMPARE(spooled.outcome, table.outcome);
        QCOMPARE(spooled.reportRows, table.reportRows);
        QCOMPARE(spooledRows, tableRows);
        // Both runs write the same bytes to the last-print file, and they write it only when the
        // user printed.
        QCOMPARE(fileBytes(lastPrintPath()), tableJson);
        QCOMPARE(tableJson.isEmpty(), !printed);
        // The spooled run never puts its rows into the print table.
        QVERIFY(m_atena->CustDataPT->isEmpty());
        QVERIFY(m_folder->dialogs.calls.isEmpty());
    }

    void spooledRunWithoutRows()
    {
        PrintDataSpool spool;
        bool reported = false;
        const PrintJobResult result = ActionPrintFromSpool(
            *m_atena, PrintOptions {}, {1, 1}, spool,
            [&](const PrintRows &) {
                reported = true;
                return true;
            },
            m_folder->dialogs);
        // An empty spool is refused as NoData with one message, and the report is never called.
        QCOMPARE(result.outcome, PrintJobResult::Outcome::NoData);
        QVERIFY(!reported);
        QCOMPARE(m_folder->dialogs.calls.size(), 1);
        QVERIFY(m_folder->dialogs.calls.first().text.contains(NoPrintDataMessage));
    }
};

QTEST_GUILESS_MAIN(TestPrintJob)
#include "tst_print_job.moc"
