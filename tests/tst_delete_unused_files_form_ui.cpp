// The clean-up window and the session list, driven with scripted answers: old per-user files,
// old history rows, unused styles and sender blocks (other users' ones only after the user
// confirmed them), and the pruning of sessions inside a transaction.

#include "app/current_user_form.h"
#include "app/delete_unused_files_form.h"
#include "common/app_paths.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"
#include "maintenance/housekeeping.h"

#include "test_support.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Writes a time in the text form the test stores in date columns, down to milliseconds, so rows
// can be placed before or after the cut-off relative to now.
QString stored(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Creates a one-byte file and backdates its modification time; the && chain stops and returns
// false at the first failing step. The flush comes first so a buffered write reaching the disk
// later cannot reset the time just set.
bool writeFile(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.flush()
        && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Texts of the top-level items in their shown order, so after a header click the result reflects
// the sort.
QStringList listed(const QTreeWidget *list, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

class TestDeleteUnusedFilesFormUi : public QObject
{
    Q_OBJECT
private:
    // Also carries the scripted dialogs: queued answers and values are consumed in order, and each
    // message shown is recorded in calls.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;

    // Inserts a style and an EnvFont row keyed by its new ID, and returns that ID. A QVariant()
    // argument stores NULL, used for a shared style, a missing registration date or a style never
    // used.
    int addStyle(const QString &name, const QVariant &user, const QVariant &registered, const QVariant &lastUse)
    {
        const SqlResult result = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, UserName, RegisteredDate, LastUseDateTime) "
                           "VALUES (:N, :U, :R, :L)"),
            {{QStringLiteral("N"), name}, {QStringLiteral("U"), user}, {QStringLiteral("R"), registered},
                {QStringLiteral("L"), lastUse}});
        const int id = result.lastInsertId.toInt();
        // Gives every style a font row, so the test can check that font rows leave together with
        // their styles.
        m_atena->db().exec(QStringLiteral("INSERT INTO EnvFont (EnvID) VALUES (:ID)"), {{QStringLiteral("ID"), id}});
        return id;
    }
    void addSignature(const QString &title, const QVariant &user, const QVariant &registered)
    {
        m_atena->db().exec(
            QStringLiteral("INSERT INTO Signature (Title, UserName, RegisteredDate) VALUES (:T, :U, :R)"),
            {{QStringLiteral("T"), title}, {QStringLiteral("U"), user}, {QStringLiteral("R"), registered}});
    }
    // First column of each result row as text; also used to read count(*) results, hence the
    // string "0" and "1" comparisons.
    QStringList names(const QString &sql)
    {
        QStringList result;
        QSqlQuery query = m_atena->db().select(sql);
        while (query.next())
            result << query.value(0).toString();
        return result;
    }

private slots:
    // Runs before each test function, giving it a fresh program folder and database so files and
    // rows of one test cannot reach another.
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
    }
    void cleanup()
    {
        // Releases the database before the folder, the reverse of the creation order in init.
        m_atena.reset();
        m_folder.reset();
    }

    // With the proposed date, a file written 25 months ago is listed and one of 23 months is
    // not; the list sorts by a clicked title without regard to case; deleting ticks each file
    // that went and leaves a file that could not be deleted unticked.
    void oldFilesAreListedAndDeleted()
    {
        TDeleteUnusedFilesForm form(*m_atena);
        form.show();
        const QDateTime now = QDateTime::currentDateTime();
        // The proposed date is 24 months before now; for the latest allowed date, only its year is
        // checked.
        QCOMPARE(form.CalendarPicker1->date(), now.addMonths(-24).date());
        QCOMPARE(form.CalendarPicker1->maximumDate().year(), now.addMonths(-24).date().year());
        const QString folder = UserFolder() + u'/';
        // Files 25, 26 and 30 months old fall before the proposed date and the 23-month one after
        // it. The 40-month file in a subfolder is neither listed nor deleted.
        QVERIFY(writeFile(folder + QStringLiteral("b.json"), now.addMonths(-25)));
        QVERIFY(writeFile(folder + QStringLiteral("A.json"), now.addMonths(-26)));
        QVERIFY(writeFile(folder + QStringLiteral("c.json"), now.addMonths(-30)));
        QVERIFY(writeFile(folder + QStringLiteral("recent.json"), now.addMonths(-23)));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("Json")));
        QVERIFY(writeFile(folder + QStringLiteral("Json/deep.json"), now.addMonths(-40)));

        form.ActionListOldFiles->trigger();
        QStringList files = listed(form.ListView1);
        // Sorted here because the test does not rely on the order in which the listing adds files.
        files.sort(Qt::CaseInsensitive);
        QCOMPARE(files, (QStringList {QStringLiteral("A.json"), QStringLiteral("b.json"), QStringLiteral("c.json")}));
        // The click lands 5 pixels into the header section of column 0.
        QTest::mouseClick(form.ListView1->header()->viewport(), Qt::LeftButton, {},
            QPoint(form.ListView1->header()->sectionPosition(0) + 5, 5));
        QCOMPARE(listed(form.ListView1),
            (QStringList {QStringLiteral("A.json"), QStringLiteral("b.json"), QStringLiteral("c.json")}));
        // Column 1 holds the modification time, so sorting on it puts the oldest first: c (30
        // months), A (26), b (25).
        QTest::mouseClick(form.ListView1->header()->viewport(), Qt::LeftButton, {},
            QPoint(form.ListView1->header()->sectionPosition(1) + 5, 5));
        QCOMPARE(listed(form.ListView1),
            (QStringList {QStringLiteral("c.json"), QStringLiteral("A.json"), QStringLiteral("b.json")}));
        QCOMPARE(form.ListView1->topLevelItem(0)->text(1),
            now.addMonths(-30).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));

        QVERIFY(QFile::remove(folder + QStringLiteral("A.json"))); // gone meanwhile: cannot be deleted
        // After the delete, rows are still in time order: c and b went and are ticked, and A,
        // removed beforehand, stays unticked.
        form.ActionDeleteOldFiles->trigger();
        QCOMPARE(form.ListView1->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(form.ListView1->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QCOMPARE(form.ListView1->topLevelItem(2)->checkState(0), Qt::Checked);
        QVERIFY(!QFile::exists(folder + QStringLiteral("c.json")));
        QVERIFY(QFile::exists(folder + QStringLiteral("recent.json")));
        QVERIFY(QFile::exists(folder + QStringLiteral("Json/deep.json")));
    }

    // History rows before the date go. The user's own unused styles and blocks go without a
    // question; other users' and shared ones only when the user confirms the list shown; a
    // style without registration date, one created by "Admin", one used or printed since the
    // date all stay.
    void unusedStylesAndBlocks()
    {
        // Three years back is before the 24-month cut-off; one month back is after it.
        const QDateTime now = QDateTime::currentDateTime();
        const QString old = stored(now.addYears(-3));
        const QString recent = stored(now.addMonths(-1));
        Database &db = m_atena->db();
        QVERIFY(db.exec(QStringLiteral("INSERT INTO UsedFileList (OriginalFileFull, TouchTime) VALUES ('old', :O), "
                                       "('new', :N)"),
            {{QStringLiteral("O"), old}, {QStringLiteral("N"), recent}}));
        addStyle(QStringLiteral("自分1"), QStringLiteral("tanaka"), old, QVariant());
        addStyle(QStringLiteral("自分2"), QStringLiteral("tanaka"), old, old);
        addStyle(QStringLiteral("日付なし"), QStringLiteral("tanaka"), QVariant(), QVariant());
        addStyle(QStringLiteral("管理者"), QStringLiteral("Admin"), old, QVariant());
        // The lower-case name does not count as "Admin": it is listed in the question and deleted
        // after Yes.
        addStyle(QStringLiteral("小文字admin"), QStringLiteral("admin"), old, QVariant());
        addStyle(QStringLiteral("最近使用"), QStringLiteral("tanaka"), old, recent);
        // The ID is kept so a recent print row can mark this style as printed since the cut-off;
        // the old print row is gone afterwards, as the count of 1 shows.
        const int printed = addStyle(QStringLiteral("最近印刷"), QStringLiteral("tanaka"), old, QVariant());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PrintUserStyle (PrintEnvID, PrintTime) VALUES (:ID, :T), "
                                       "(0, :O)"),
            {{QStringLiteral("ID"), printed}, {QStringLiteral("T"), recent}, {QStringLiteral("O"), old}}));
        addStyle(QStringLiteral("他人"), QStringLiteral("suzuki"), old, QVariant());
        addStyle(QStringLiteral("共有"), QVariant(), old, QVariant());
        addSignature(QStringLiteral("自分の署名"), QStringLiteral("tanaka"), old);
        addSignature(QStringLiteral("他人の署名"), QStringLiteral("suzuki"), old);
        // Styles with neither user nor date exist before the test's inserts; ordered by ID, they
        // come first in every later style list.
        const QStringList starters = names(QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle WHERE UserName "
                                                          "IS NULL AND RegisteredDate IS NULL ORDER BY ID"));

        TDeleteUnusedFilesForm form(*m_atena);
        // The answer is queued before the trigger, so the single confirmation question receives
        // No.
        m_folder->dialogs.answers.enqueue(MsgButton::No);
        form.ActionDeleteOldFiles->trigger();
        QCOMPARE(m_folder->dialogs.calls.size(), 1);
        const QString question = m_folder->dialogs.calls.first().text;
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Confirmation);
        for (const QString &listedName : {QStringLiteral("他人"), QStringLiteral("共有"), QStringLiteral("小文字admin"),
                 QStringLiteral("他人の署名")})
            QVERIFY2(question.contains(listedName), qPrintable(question));
        for (const QString &notListed : {QStringLiteral("自分1"), QStringLiteral("管理者"), QStringLiteral("最近印刷")})
            QVERIFY2(!question.contains(notListed), qPrintable(question));
        const QString styleList = QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle ORDER BY ID");
        const QStringList keptAfterNo = starters
            + QStringList {QStringLiteral("日付なし"), QStringLiteral("管理者"), QStringLiteral("小文字admin"),
                QStringLiteral("最近使用"), QStringLiteral("最近印刷"), QStringLiteral("他人"), QStringLiteral("共有")};
        // After No, only the current user's unused styles 自分1 and 自分2 are gone; 自分2 was last used
        // three years ago.
        QCOMPARE(names(styleList), keptAfterNo);
        QCOMPARE(
            names(QStringLiteral("SELECT Title FROM Signature ORDER BY ID")).contains(QStringLiteral("自分の署名")),
            false);
        QCOMPARE(
            names(QStringLiteral("SELECT OriginalFileFull FROM UsedFileList")), QStringList {QStringLiteral("new")});
        QCOMPARE(names(QStringLiteral("SELECT count(*) FROM PrintUserStyle")), QStringList {QStringLiteral("1")});
        // The font rows went with their styles.
        QCOMPARE(
            names(QStringLiteral("SELECT count(*) FROM EnvFont WHERE EnvID NOT IN (SELECT ID FROM EnvelopeStyle)")),
            QStringList {QStringLiteral("0")});
        // A style without a date got today's and stays until that is old enough.
        QCOMPARE(names(QStringLiteral("SELECT substr(RegisteredDate, 1, 10) FROM EnvelopeStyle WHERE EnvelopeName = "
                                      "'日付なし'")),
            QStringList {now.date().toString(Qt::ISODate)});

        m_folder->dialogs.calls.clear();
        // A second run asks again. After Yes, the other users' and shared entries listed in the
        // question go as well.
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        form.ActionDeleteOldFiles->trigger();
        QCOMPARE(m_folder->dialogs.calls.size(), 1);
        const QStringList keptAfterYes = starters
            + QStringList {QStringLiteral("日付なし"), QStringLiteral("管理者"), QStringLiteral("最近使用"),
                QStringLiteral("最近印刷")};
        QCOMPARE(names(styleList), keptAfterYes);
        QVERIFY(!names(QStringLiteral("SELECT Title FROM Signature")).contains(QStringLiteral("他人の署名")));
    }

    // The session list: all, running, and pruning that is final only after the user saw the count.
    void sessionList()
    {
        Database &db = m_atena->db();
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(db.exec(QStringLiteral("DELETE FROM PastRecord")));
        // Sessions opened 12, 6 and 1 months ago by u12, u6 and u1; only the newest has no close
        // time, which makes it the one running session.
        for (int months : {12, 6, 1}) {
            QVERIFY(db.exec(QStringLiteral("INSERT INTO PastRecord (OpenTimeStamp, CloseTimeStamp, UserName) "
                                           "VALUES (:O, :C, :U)"),
                {{QStringLiteral("O"), stored(now.addMonths(-months))},
                    {QStringLiteral("C"), months == 1 ? QVariant() : QVariant(stored(now.addMonths(-months)))},
                    {QStringLiteral("U"), QStringLiteral("u%1").arg(months)}}));
        }
        TCurrentUserForm form(*m_atena);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.model()->rowCount(), 3);
        form.ActionRunning->trigger();
        QCOMPARE(form.model()->rowCount(), 1);
        form.ActionAllUsers->trigger();
        QCOMPARE(form.model()->rowCount(), 3);

        // A date before the oldest session: nothing to delete.
        m_folder->dialogs.values.enqueue(now.addYears(-5));
        form.ActionDeleteBefore->trigger();
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("削除対象がありません")});
        // Nothing was deleted, and no transaction is left open after the message.
        QVERIFY(!db.inTransaction());

        // Two sessions before the date; the list shows the one left while the question waits.
        m_folder->dialogs.calls.clear();
        // A cut-off three months back covers the 12- and 6-month sessions, hence the count of 2 in
        // the question.
        m_folder->dialogs.values.enqueue(now.addMonths(-3));
        m_folder->dialogs.answers.enqueue(MsgButton::Cancel);
        form.ActionDeleteBefore->trigger();
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("2 件の削除を確定してよろしいですか")});
        QCOMPARE(form.model()->rowCount(), 3); // cancelled: rolled back and shown again
        QVERIFY(!db.inTransaction());

        m_folder->dialogs.values.enqueue(now.addMonths(-3));
        m_folder->dialogs.answers.enqueue(MsgButton::Ok);
        form.ActionDeleteBefore->trigger();
        QCOMPARE(form.model()->rowCount(), 1);
        QCOMPARE(names(QStringLiteral("SELECT UserName FROM PastRecord")), QStringList {QStringLiteral("u1")});

        // Closing leaves the shared query inactive and back on its unfiltered text after the
        // running-only and delete steps.
        form.ActionClose->trigger();
        QVERIFY(!m_atena->PastRecordQ->isActive());
        QCOMPARE(m_atena->PastRecordQ->sql(), QStringLiteral("Select * From PastRecord"));
    }
};

// A full widget application is needed because both forms are shown and clicked.
QTEST_MAIN(TestDeleteUnusedFilesFormUi)
#include "tst_delete_unused_files_form_ui.moc"
