/*
 * Tests UsedFileHistory, the list of recently used files kept in TAtenaDB's tables, together with
 * the JSON snapshots it writes beside them under a temporary program folder. Each test starts from
 * init, which makes a fresh folder for one user identity, loads that user's history files into a
 * new TAtenaDB and binds a UsedFileHistory to it. importList mimics the main window after a CSV
 * import: it fills CustDataMT, records the file and then writes its snapshot. PrepareOpen,
 * ActionFileListMenuSet, DecideStartupReopen and ReopenLastFile are then checked against file
 * write times, which the helpers move to simulate edits, with setClock standing in for the current
 * time where touch order or age matters.
 */
#include "app/used_file_history.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates missing parent folders first and truncates an existing file; true only when every byte
// was written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The file is opened read-write because QFile::setFileTime works on an open file; tests use this
// to make a file look edited or a snapshot look rewritten.
bool setWriteTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

QDateTime writeTime(const QString &path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

class TestUsedFileHistory : public QObject
{
    Q_OBJECT
private:
    // Reset in cleanup in reverse order of creation: the history holds a raw pointer to m_atena,
    // so it must go first. The folder is only replaced by the next init.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    std::unique_ptr<UsedFileHistory> m_history;

    // Every address file lives under the addresses subfolder of the test program folder.
    QString addressFile(const QString &name) const { return m_folder->path() + QStringLiteral("/addresses/") + name; }

    // A helper returning a value cannot use QVERIFY, so a failed write only warns; the default
    // content is a CSV header line.
    QString makeFile(const QString &name, const QByteArray &content = "ID,名前\r\n")
    {
        const QString path = addressFile(name);
        if (!writeFile(path, content))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

    // What the main window does after a successful import of a CSV file: the list holds the
    // new rows, the file is recorded and its snapshot written.
    bool importList(const QString &path, const QStringList &names)
    {
        MemTable *list = m_atena->CustDataMT;
        if (!list->isActive())
            list->open();
        // The list is emptied first, so it holds exactly the given names, numbered from LineNo 1.
        list->emptyTable();
        int line = 1;
        for (const QString &name : names) {
            if (!list->appendRecord({{QStringLiteral("LineNo"), line++}, {QStringLiteral("Name1"), name},
                    {QStringLiteral("PostCode"), QStringLiteral("1000001")},
                    {QStringLiteral("Add1"), QStringLiteral("東京都千代田区千代田1-1")}}))
                return false;
        }
        // The entry is recorded before the snapshot, and the entry is where the snapshot's
        // JsonFileFull and JsonWriteTime are later read from; for the clipboard file both calls
        // still succeed but leave no entry.
        return m_history->UsedFileListEntry(path).ok() && m_history->RecordSnapshot(path).ok();
    }

    QStringList listNames() const
    {
        QStringList names;
        MemTable *list = m_atena->CustDataMT;
        for (int i = 0; i < list->rowCount(); ++i)
            names << list->valueAt(i, QStringLiteral("Name1")).toString();
        return names;
    }

    // findEntry gives the row of the path in UsedFileListMemT, or a negative value, which turns
    // into an invalid QVariant here.
    QVariant entryValue(const QString &path, const QString &field) const
    {
        const int pos = m_history->findEntry(path);
        return pos < 0 ? QVariant() : m_atena->UsedFileListMemT->valueAt(pos, field);
    }

    void addPrintOption(const QString &path)
    {
        QVERIFY(m_atena->PrintOptionMemT->appendRecord(
            {{QStringLiteral("OriginalFileFull"), path}, {QStringLiteral("EnvelopeName"), QStringLiteral("長形3号")}}));
    }

    QStringList printOptionFiles() const
    {
        QStringList files;
        for (int i = 0; i < m_atena->PrintOptionMemT->rowCount(); ++i)
            files << m_atena->PrintOptionMemT->valueAt(i, QStringLiteral("OriginalFileFull")).toString();
        return files;
    }

private slots:
    // The identity PC01/tanaka gives the per-user folder name PC01_tanaka that the clipboard file
    // path ends in.
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>(
            PlatformIdentity {QStringLiteral("PC01"), QStringLiteral("tanaka"), {}, {}, {}});
        m_atena = std::make_unique<TAtenaDB>();
        // The user's history files are loaded before the history is built on top of the tables.
        m_atena->LoadUserHistoryFiles();
        m_history = std::make_unique<UsedFileHistory>(m_atena.get());
    }
    void cleanup()
    {
        m_history.reset();
        m_atena.reset();
    }

    void secondOpenFromTheHistoryReusesTheSnapshot()
    {
        const QString path = makeFile(QStringLiteral("list.csv"));
        QVERIFY(importList(path, {QStringLiteral("山田"), QStringLiteral("鈴木"), QStringLiteral("佐藤")}));
        const QString snapshot = SnapshotPath(path);
        // Snapshots lie in a Json subfolder, named by SnapshotFileName.
        QVERIFY(snapshot.endsWith(QStringLiteral("/Json/") + SnapshotFileName(path)));
        QVERIFY(QFileInfo(snapshot).isFile());
        QCOMPARE(entryValue(path, QStringLiteral("JsonFileFull")).toString(), snapshot);
        // The recorded JsonWriteTime equals the snapshot file's write time; reopening relies on
        // this match.
        QCOMPARE(entryValue(path, QStringLiteral("JsonWriteTime")).toDateTime(), writeTime(snapshot));
        const QByteArray imported = m_atena->CustDataMT->toJson();

        // Two rounds show that a reopen from the snapshot neither uses it up nor adds a second
        // entry.
        for (int round = 0; round < 2; ++round) {
            m_atena->CustDataMT->emptyTable();
            UsedFileHistory::ReopenResult reopen;
            // With 1 as the second argument the rows come back from the snapshot, and the result
            // marks the source as a CSV file.
            QCOMPARE(m_history->PrepareOpen(path, 1, &reopen), UsedFileHistory::OpenStep::Reopened);
            QVERIFY(reopen.csv);
            QCOMPARE(m_atena->CustDataMT->toJson(), imported);
            QCOMPARE(m_history->entryCount(), 1);
        }
        // Opening the file anew keeps the valid snapshot but loads nothing.
        m_atena->CustDataMT->emptyTable();
        QCOMPARE(m_history->PrepareOpen(path, 0), UsedFileHistory::OpenStep::NotReopened);
        QVERIFY(m_atena->CustDataMT->isEmpty());
        QCOMPARE(entryValue(path, QStringLiteral("JsonFileFull")).toString(), snapshot);
    }

    void touchedFileIsImportedAgainWithANewSnapshot()
    {
        const QString path = makeFile(QStringLiteral("list.csv"));
        QVERIFY(importList(path, {QStringLiteral("山田")}));
        const QString snapshot = SnapshotPath(path);
        // Moving the CSV's write time 5 seconds on makes it differ from the recorded
        // OriginalWriteTime, so the snapshot no longer describes the file.
        QVERIFY(setWriteTime(path, writeTime(path).addSecs(5)));

        // A stale entry is dropped together with its snapshot, and the open goes on as for a file
        // never seen.
        QCOMPARE(m_history->PrepareOpen(path, 1), UsedFileHistory::OpenStep::NotReopened);
        QCOMPARE(m_history->entryCount(), 0);
        QVERIFY(!QFileInfo::exists(snapshot));

        QVERIFY(importList(path, {QStringLiteral("鈴木"), QStringLiteral("佐藤")}));
        QCOMPARE(m_history->entryCount(), 1);
        // The new import records the file's current write time, so the next PrepareOpen trusts the
        // new snapshot again.
        QCOMPARE(entryValue(path, QStringLiteral("OriginalWriteTime")).toDateTime(), writeTime(path));
        QVERIFY(QFileInfo(snapshot).isFile());
        m_atena->CustDataMT->emptyTable();
        QCOMPARE(m_history->PrepareOpen(path, 1), UsedFileHistory::OpenStep::Reopened);
        QCOMPARE(listNames(), QStringList({QStringLiteral("鈴木"), QStringLiteral("佐藤")}));
    }

    void replacedOrBrokenSnapshotIsNotUsed()
    {
        const QString path = makeFile(QStringLiteral("list.csv"));
        QVERIFY(importList(path, {QStringLiteral("山田")}));
        const QString snapshot = SnapshotPath(path);
        const QDateTime recorded = writeTime(snapshot);

        // Unreadable, though with the recorded write time: the open goes on as for a new file.
        QVERIFY(writeFile(snapshot, "{broken"));
        QVERIFY(setWriteTime(snapshot, recorded));
        // Another list is loaded first so the check below can show that the failed read left the
        // list as it was.
        QVERIFY(importList(makeFile(QStringLiteral("other.csv")), {QStringLiteral("別")}));
        QCOMPARE(m_history->PrepareOpen(path, 1), UsedFileHistory::OpenStep::NotReopened);
        QCOMPARE(listNames(), QStringList {QStringLiteral("別")});

        // Written by someone else: forgotten, the entry stays.
        QVERIFY(setWriteTime(snapshot, recorded.addSecs(-60)));
        QCOMPARE(m_history->PrepareOpen(path, 1), UsedFileHistory::OpenStep::NotReopened);
        QVERIFY(m_history->findEntry(path) >= 0);
        QVERIFY(entryValue(path, QStringLiteral("JsonFileFull")).toString().isEmpty());
        QVERIFY(!entryValue(path, QStringLiteral("JsonWriteTime")).isValid());
    }

    void letterCaseIsIgnored()
    {
        const QString path = makeFile(QStringLiteral("data/list.csv"));
        QVERIFY(importList(path, {QStringLiteral("山田")}));
        const QString upper = addressFile(QStringLiteral("DATA/LIST.CSV"));
        // Lookup ignores letter case: the upper-case spelling finds the entry at row 0 and deletes
        // it.
        QCOMPARE(m_history->findEntry(upper), 0);
        QVERIFY(m_history->DeleteUsedFileListRec(upper));
        QCOMPARE(m_history->entryCount(), 0);

        // Where the file system keeps both spellings as files of their own, so does the history.
        const QString lower = makeFile(QStringLiteral("case.csv"), "a");
        const QString mixed = makeFile(QStringLiteral("Case.csv"), "b");
        // Both spellings exist as separate files here, so each gets an entry of its own instead of
        // being merged by case.
        QVERIFY(m_history->UsedFileListEntry(lower));
        QVERIFY(m_history->UsedFileListEntry(mixed));
        QCOMPARE(m_history->entryCount(), 2);
        QCOMPARE(m_history->entryPath(m_history->findEntry(mixed)), mixed);
        QCOMPARE(m_history->entryPath(m_history->findEntry(lower)), lower);
    }

    void elevenFilesGiveTenMenuEntries()
    {
        // The injected clock moves a minute per file, so every entry has a distinct touch time and
        // the order is certain.
        QDateTime clock = QDateTime::currentDateTime().addDays(-1);
        m_history->setClock([&clock] { return clock; });
        QStringList paths;
        for (int i = 0; i <= 10; ++i) {
            // Zero-padded to two digits: file00.csv to file10.csv.
            paths << makeFile(QStringLiteral("file%1.csv").arg(i, 2, 10, QChar(u'0')));
            clock = clock.addSecs(60);
            QVERIFY(m_history->UsedFileListEntry(paths.last()));
        }
        UsedFileHistory::FileMenu menu = m_history->ActionFileListMenuSet();
        QCOMPARE(m_history->entryCount(), 11);
        // Eleven entries are kept but the menu shows ten, newest first, captioned with their index
        // from 0 and the display abbreviation; file00 is the one left out.
        QCOMPARE(menu.history.size(), 10);
        QVERIFY(menu.historyCommandsVisible);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(menu.history.at(i).path, paths.at(10 - i));
            QCOMPARE(menu.history.at(i).caption, QString::number(i) + u' ' + DisplayAbbreviationOf(paths.at(10 - i)));
        }

        // Recording an older file again brings it to the top.
        clock = clock.addSecs(60);
        QVERIFY(m_history->UsedFileListEntry(paths.first()));
        menu = m_history->ActionFileListMenuSet();
        QCOMPARE(menu.history.first().path, paths.first());
        QCOMPARE(menu.history.last().path, paths.at(2));
        QCOMPARE(m_history->entryCount(), 11);
    }

    void movedAwayFileLeavesWithItsSnapshotAndPrintOptions()
    {
        const QString moved = makeFile(QStringLiteral("moved.csv"));
        const QString kept = makeFile(QStringLiteral("kept.csv"));
        QVERIFY(importList(moved, {QStringLiteral("山田")}));
        QVERIFY(importList(kept, {QStringLiteral("鈴木")}));
        addPrintOption(moved);
        addPrintOption(moved.toUpper()); // print options match with letter case
        addPrintOption(kept);
        const QString snapshot = SnapshotPath(moved);
        QVERIFY(QFile::rename(moved, m_folder->path() + QStringLiteral("/elsewhere.csv")));

        // Building the menu checks that each recorded file still exists; the moved file's entry,
        // its snapshot and its print options go away.
        const UsedFileHistory::FileMenu menu = m_history->ActionFileListMenuSet();
        QCOMPARE(menu.history.size(), 1);
        QCOMPARE(menu.history.first().path, kept);
        QCOMPARE(m_history->entryCount(), 1);
        QVERIFY(!QFileInfo::exists(snapshot));
        QVERIFY(QFileInfo::exists(SnapshotPath(kept)));
        // Print options are matched with letter case, so the upper-case spelling of the moved path
        // stays.
        QCOMPARE(printOptionFiles(), QStringList({moved.toUpper(), kept}));
    }

    void missingFileOpenedByPathLosesItsEntry()
    {
        const QString path = makeFile(QStringLiteral("list.csv"));
        makeFile(QStringLiteral("other.csv")); // the folder is there: the file is really gone
        QVERIFY(importList(path, {QStringLiteral("山田")}));
        addPrintOption(path);
        QVERIFY(QFile::remove(path));
        // A file missing from an existing folder gives Missing, and its entry, snapshot and print
        // options are removed as for a moved file.
        QCOMPARE(m_history->PrepareOpen(path, 1), UsedFileHistory::OpenStep::Missing);
        QCOMPARE(m_history->entryCount(), 0);
        QVERIFY(!QFileInfo::exists(SnapshotPath(path)));
        QVERIFY(printOptionFiles().isEmpty());
    }

    void clipboardFileNeverEntersTheHistory()
    {
        // The clipboard file lives in the per-user folder; importing it succeeds but it is never
        // recorded or snapshotted.
        const QString clipboard = UsedFileHistory::ClipboardFilePath();
        QVERIFY(clipboard.endsWith(QStringLiteral("/PC01_tanaka/ClipboardToCsv.csv")));
        QVERIFY(writeFile(clipboard, "ID,名前\r\n1,山田\r\n"));
        QVERIFY(importList(clipboard, {QStringLiteral("山田")}));
        QCOMPARE(m_history->entryCount(), 0);
        QVERIFY(!QFileInfo::exists(SnapshotPath(clipboard)));
        QVERIFY(m_history->ActionFileListMenuSet().history.isEmpty());
    }

    void emptyingKeepsSnapshotsAndPrintOptions()
    {
        const QString a = makeFile(QStringLiteral("a.csv"));
        const QString b = makeFile(QStringLiteral("b.csv"));
        QVERIFY(importList(a, {QStringLiteral("山田")}));
        QVERIFY(importList(b, {QStringLiteral("鈴木")}));
        addPrintOption(a);
        // Emptying clears only the entries; snapshots and print options stay on disk and in their
        // table.
        m_history->EmptyHistory();
        QCOMPARE(m_history->entryCount(), 0);
        QVERIFY(QFileInfo::exists(SnapshotPath(a)));
        QVERIFY(QFileInfo::exists(SnapshotPath(b)));
        QCOMPARE(printOptionFiles(), QStringList {a});
        const UsedFileHistory::FileMenu menu = m_history->ActionFileListMenuSet();
        QVERIFY(menu.history.isEmpty());
        // With no entries the history commands are hidden as well.
        QVERIFY(!menu.historyCommandsVisible);
    }

    // Length is counted in code page 932 bytes, where kanji take two bytes and half-width kana
    // one: up to 31 bytes the path is shown whole, from 32 bytes the folder part is cut and joined
    // to the file name by "....." and a separator.
    void displayAbbreviation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("31 bytes") << QStringLiteral("/aaaaaaaaaa/bbbbbbbbbb/cccc.csv")
                                  << QStringLiteral("/aaaaaaaaaa/bbbbbbbbbb/cccc.csv");
        QTest::newRow("32 bytes") << QStringLiteral("/aaaaaaaaaa/bbbbbbbbbb/ccccc.csv")
                                  << QStringLiteral("/aaaaaaa...../ccccc.csv");
        // 1 + 6 + 1 + 8 + 1 + 10 + 1 + 4 = 32 bytes with the x, 31 without.
        QTest::newRow("31 bytes with kanji")
            << QStringLiteral("/データ/住所録一/名簿一覧表.csv") << QStringLiteral("/データ/住所録一/名簿一覧表.csv");
        QTest::newRow("32 bytes with kanji") << QStringLiteral("/データ/住所録一/名簿一覧表x.csv")
                                             << QStringLiteral("/データ/住所録...../名簿一覧表x.csv");
        QTest::newRow("half-width kana are one byte")
            << QStringLiteral("/ｱｲｳｴｵｶｷｸｹｺ/ｻｼｽｾｿﾀﾁﾂﾃﾄ/ﾅﾆﾇﾈ.csv") << QStringLiteral("/ｱｲｳｴｵｶｷｸｹｺ/ｻｼｽｾｿﾀﾁﾂﾃﾄ/ﾅﾆﾇﾈ.csv");
        // 𠮷 is outside code page 932 and counts as two bytes: 30 + 2.
        QTest::newRow("character outside the code page")
            << QStringLiteral("/aaaaaaaaaa/bbbbbbbbbb/𠮷ccc.csv") << QStringLiteral("/aaaaaaa...../𠮷ccc.csv");
    }
    void displayAbbreviation()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(DisplayAbbreviationOf(path), expected);
        // The history's calculated columns show the same.
        QVERIFY(m_history->UsedFileListEntry(path));
        MemTable *table = m_atena->UsedFileListMemT;
        QCOMPARE(table->valueAt(0, QStringLiteral("DisplayAbbreviation ")).toString(), expected);
        // OriginalFile is the file name alone and OriginalPath the folder above it.
        QCOMPARE(table->valueAt(0, QStringLiteral("OriginalFile")).toString(), QFileInfo(path).fileName());
        QCOMPARE(table->valueAt(0, QStringLiteral("OriginalPath")).toString(), QFileInfo(path).path());
    }

    // A snapshot name is the full path with separators and colons turned into underscores,
    // followed by the name up to its last dot and ".Json": /data/a.b.csv gives _data_a.b.csv, then
    // a.b, then .Json.
    void snapshotFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("csv") << QStringLiteral("/data/list.csv") << QStringLiteral("_data_list.csvlist.Json");
        QTest::newRow("colon and kanji") << QStringLiteral("/mnt/c:/名簿.CSV")
                                         << QStringLiteral("_mnt_c__名簿.CSV名簿.Json");
        QTest::newRow("two dots") << QStringLiteral("/data/a.b.csv") << QStringLiteral("_data_a.b.csva.b.Json");
        QTest::newRow("no extension") << QStringLiteral("/data/list") << QStringLiteral("_data_listlist.Json");
    }
    void snapshotFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(SnapshotFileName(path), expected);
    }

    // The entry keeps the whole path, while the snapshot name is cut to fit 255 UTF-8 bytes, still
    // ends with the file's own tail and still differs between two files in the same folder.
    void longUnicodePathIsKeptWhole()
    {
        // Well over 256 characters, with a character outside code page 932.
        const QString folder = QStringLiteral("住").repeated(80) + u'/' + QString(90, QChar(u'b')) + u'/'
            + QStringLiteral("𠮷").repeated(60);
        const QString path = makeFile(folder + QStringLiteral("/名簿.csv"));
        QVERIFY(path.size() > 300);
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(importList(path, {QStringLiteral("山田")}));
        QCOMPARE(m_history->entryPath(0), path);
        const QString snapshot = SnapshotPath(path);
        QVERIFY(QFileInfo(snapshot).fileName().toUtf8().size() <= 255);
        QVERIFY(QFileInfo(snapshot).fileName().endsWith(QStringLiteral("_名簿.csv名簿.Json")));
        QVERIFY(QFileInfo(snapshot).isFile());
        const QString sibling = makeFile(folder + QStringLiteral("/名簿2.csv"));
        QVERIFY(SnapshotFileName(sibling) != SnapshotFileName(path));

        m_atena->CustDataMT->emptyTable();
        QCOMPARE(m_history->PrepareOpen(path, 1), UsedFileHistory::OpenStep::Reopened);
        QCOMPARE(listNames(), QStringList {QStringLiteral("山田")});
    }

    // The history file written by SaveUserHistoryFiles keeps TouchTime exactly; since the write
    // times compared on reopen must match exactly, a lost millisecond would make the snapshot look
    // stale after a restart.
    void historyFileKeepsTheWriteTimesExactly()
    {
        const QString path = makeFile(QStringLiteral("list.csv"));
        QVERIFY(importList(path, {QStringLiteral("山田"), QStringLiteral("鈴木")}));
        const QDateTime touched = m_atena->UsedFileListMemT->valueAt(0, QStringLiteral("TouchTime")).toDateTime();
        QVERIFY(m_atena->SaveUserHistoryFiles());

        m_history.reset();
        m_atena = std::make_unique<TAtenaDB>();
        m_atena->LoadUserHistoryFiles();
        m_history = std::make_unique<UsedFileHistory>(m_atena.get());
        QCOMPARE(m_atena->UsedFileListMemT->valueAt(0, QStringLiteral("TouchTime")).toDateTime(), touched);
        QCOMPARE(m_history->PrepareOpen(path, 1), UsedFileHistory::OpenStep::Reopened);
        QCOMPARE(listNames(), QStringList({QStringLiteral("山田"), QStringLiteral("鈴木")}));
    }

    void jsonExport()
    {
        const QString path = makeFile(QStringLiteral("list.csv"));
        QVERIFY(importList(path, {QStringLiteral("山田")}));

        QString name = addressFile(QStringLiteral("export.txt"));
        // The name is passed by reference and comes back with its extension replaced by .Json; the
        // saved file is then recorded at the top of the history.
        QVERIFY(m_history->DBSaveAndEntryJson(m_atena->CustDataMT, name, m_folder->dialogs));
        QCOMPARE(name, addressFile(QStringLiteral("export.Json")));
        QVERIFY(QFileInfo(name).isFile());
        QCOMPARE(m_history->entryPath(0), name);

        // Asked for: a cancel ends it, a chosen name ending in .json is kept.
        QString asked;
        // With an empty name the dialog is asked; an invalid value in the queue stands for a
        // cancel and makes the call return false.
        m_folder->dialogs.values.enqueue(QVariant());
        QVERIFY(!m_history->DBSaveAndEntryJson(m_atena->CustDataMT, asked, m_folder->dialogs));
        m_folder->dialogs.values.enqueue(addressFile(QStringLiteral("chosen.json")));
        QVERIFY(m_history->DBSaveAndEntryJson(m_atena->CustDataMT, asked, m_folder->dialogs));
        QCOMPARE(asked, addressFile(QStringLiteral("chosen.json")));

        // A recorded JSON file reopens from itself.
        m_atena->CustDataMT->emptyTable();
        UsedFileHistory::ReopenResult reopen;
        QCOMPARE(m_history->PrepareOpen(name, 1, &reopen), UsedFileHistory::OpenStep::Reopened);
        // A JSON entry reopens from the file itself, so the result does not mark a CSV source.
        QVERIFY(!reopen.csv);
        QCOMPARE(listNames(), QStringList {QStringLiteral("山田")});

        // A folder that cannot be written: false, no entry, no message.
        QString unwritable = addressFile(QStringLiteral("list.csv/inside.json"));
        const int entries = m_history->entryCount();
        QVERIFY(!m_history->DBSaveAndEntryJson(m_atena->CustDataMT, unwritable, m_folder->dialogs));
        QCOMPARE(m_history->entryCount(), entries);
        QVERIFY(m_folder->dialogs.messages().isEmpty());
    }

    // Columns: the file type, how long ago it was recorded, whether the file or its snapshot is
    // changed afterwards, and whether the startup reopen should choose the file and load rows.
    void startupReopen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("touchFile");
        QTest::addColumn<bool>("deleteSnapshot");
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<bool>("rowsLoaded");
        // The age limit lies between 239 and 241 hours.
        QTest::newRow("239 hours") << QStringLiteral("list.csv") << 239 << false << false << true << true;
        QTest::newRow("241 hours") << QStringLiteral("list.csv") << 241 << false << false << false << false;
        // Even 1 ms of change in the write time stops the reopen.
        QTest::newRow("changed write time") << QStringLiteral("list.csv") << 1 << true << false << false << false;
        // Without its snapshot the file is still chosen but no rows are loaded.
        QTest::newRow("snapshot deleted") << QStringLiteral("list.csv") << 1 << false << true << true << false;
        QTest::newRow("json file") << QStringLiteral("list.json") << 1 << false << false << true << true;
        // A file of another type is chosen, with its path as status text, but it loads no rows.
        QTest::newRow("other file") << QStringLiteral("list.txt") << 1 << false << false << true << false;
    }
    void startupReopen()
    {
        QFETCH(QString, name);
        QFETCH(int, hoursAgo);
        QFETCH(bool, touchFile);
        QFETCH(bool, deleteSnapshot);
        QFETCH(bool, reopened);
        QFETCH(bool, rowsLoaded);

        // older.csv is recorded at the chosen time and the tested file one second later, so the
        // tested file is the newest entry.
        const QDateTime then = QDateTime::currentDateTime().addSecs(-qint64(hoursAgo) * 3600);
        m_history->setClock([then] { return then; });
        QString path = makeFile(QStringLiteral("older.csv"));
        QVERIFY(importList(path, {QStringLiteral("古い")}));
        m_history->setClock([then] { return then.addSecs(1); });
        path = addressFile(name);
        if (name.endsWith(QStringLiteral(".json"))) {
            // The JSON file is saved from the list as it is now, holding the one row of older.csv;
            // hence the expected count of 1 below.
            QVERIFY(m_history->DBSaveAndEntryJson(m_atena->CustDataMT, path, m_folder->dialogs));
        } else if (name.endsWith(QStringLiteral(".csv"))) {
            makeFile(name);
            QVERIFY(importList(path, {QStringLiteral("山田"), QStringLiteral("鈴木")}));
        } else {
            makeFile(name); // opened by its own program: recorded without a snapshot
            QVERIFY(m_history->UsedFileListEntry(path));
        }
        QCOMPARE(m_history->entryPath(0), path);
        if (touchFile)
            QVERIFY(setWriteTime(path, writeTime(path).addMSecs(1)));
        if (deleteSnapshot)
            QVERIFY(QFile::remove(SnapshotPath(path)));
        // An empty clock function brings back the real current time for the decision.
        m_history->setClock({});
        m_atena->CustDataMT->emptyTable();

        const UsedFileHistory::StartupReopen decision = m_history->DecideStartupReopen(QDateTime::currentDateTime());
        QCOMPARE(decision.reopen, reopened);
        QCOMPARE(decision.originalFile, reopened ? path : QString());
        // ReopenLastFile acts on the same decision and reports its outcome without an error in any
        // row.
        const UsedFileHistory::StartupResult result = m_history->ReopenLastFile();
        QVERIFY(result.error.isEmpty());
        QCOMPARE(result.statusText, reopened ? path : QString());
        QCOMPARE(m_atena->CustDataMT->rowCount(), rowsLoaded ? (name.endsWith(QStringLiteral(".json")) ? 1 : 2) : 0);
        QCOMPARE(result.csvLoaded, rowsLoaded && name.endsWith(QStringLiteral(".csv")));
    }

    void startupReportsAnUnreadableSnapshot()
    {
        const QString path = makeFile(QStringLiteral("list.csv"));
        QVERIFY(importList(path, {QStringLiteral("山田")}));
        const QString snapshot = SnapshotPath(path);
        // Overwriting the snapshot with text that is not JSON makes the startup reopen fail while
        // reading it.
        QVERIFY(writeFile(snapshot, "not json"));
        m_atena->CustDataMT->emptyTable();
        const UsedFileHistory::StartupResult result = m_history->ReopenLastFile();
        // The error names the snapshot, followed by a fixed message, and no status text or rows
        // are given.
        QCOMPARE(result.error, snapshot + QStringLiteral(" は読み込めませんでした。"));
        QVERIFY(result.statusText.isEmpty());
        QVERIFY(m_atena->CustDataMT->isEmpty());
    }

    void testDataFilesAreTheFirstThreeOfTemp()
    {
        // Written out of name order and with one non-CSV file, to show that names are sorted and
        // the extension does not matter.
        for (const QString &name :
            {QStringLiteral("d.csv"), QStringLiteral("a.csv"), QStringLiteral("c.txt"), QStringLiteral("b.csv")})
            QVERIFY(writeFile(m_folder->path() + QStringLiteral("/Temp/") + name, "x"));
        // A subfolder in Temp is not counted among the files.
        QDir().mkpath(m_folder->path() + QStringLiteral("/Temp/folder"));
        const QList<UsedFileHistory::MenuEntry> files = m_history->ActionFileListMenuSet().testData;
        // Only the first three names in order are offered: a.csv, b.csv and c.txt, with d.csv left
        // out, each captioned with its index and file name and carrying its full path.
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.at(0).caption, QStringLiteral("0 a.csv"));
        QCOMPARE(files.at(2).caption, QStringLiteral("2 c.txt"));
        QCOMPARE(files.at(1).path, m_folder->path() + QStringLiteral("/Temp/b.csv"));
    }
};

QTEST_GUILESS_MAIN(TestUsedFileHistory)
#include "tst_used_file_history.moc"
