#pragma once
// The used-file history: every address file the user opens is remembered in UsedFileListMemT
// (newest first), imported CSV files keep a JSON snapshot of their address list in the per-user
// Json folder, and an entry is trusted only while its original file is unchanged on disk.
// This class holds the rules over the data module's tables; the main window turns its results
// into menu entries and status texts.

#include "data/record_set.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;
class MemTable;
class TAtenaDB;

// Bytes of the text in code page 932; a character the code page lacks counts as two.
int Cp932ByteLength(const QString &text);

// The menu text of a history entry: a path longer than 31 bytes in code page 932 becomes its
// first 8 characters, five full stops and its last part from the last "/" on.
QString DisplayAbbreviationOf(const QString &path);

// The snapshot file name of an original file: the path with "/" and ":" made "_", followed by
// the file name without extension and ".Json" (/data/list.csv → _data_list.csvlist.Json).
// A name that would not fit a file-system name is shortened to a hash and its tail.
QString SnapshotFileName(const QString &originalPath);
// The snapshot's full path in the per-user Json folder.
QString SnapshotPath(const QString &originalPath);

// Whether two history paths name the same file: letter case is ignored, except that two paths
// that both exist as different files (a case-sensitive file system) stay apart.
bool SameHistoryPath(const QString &a, const QString &b);

// Whether a file that is not there is gone for good: its folder can be read and holds something.
// A missing or empty folder may be a share that is not mounted just now; its files are kept.
bool IsFileGone(const QString &path);

class UsedFileHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr int MenuEntryCount = 10;
    static constexpr int TestDataCount = 3;
    static constexpr int ReopenHours = 240;

    // Installs the table's rules (renewed TouchTime on every store, the calculated columns, the
    // clean-up of a deleted entry) on the data module's UsedFileListMemT.
    explicit UsedFileHistory(TAtenaDB *atenaDB, QObject *parent = nullptr);
    ~UsedFileHistory() override;

    TAtenaDB *dataModule() const;
    MemTable *table() const;

    // The clock of TouchTime; tests set another one.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    // The clipboard's address file, never recorded.
    static QString ClipboardFileName() { return QStringLiteral("ClipboardToCsv.csv"); }
    static QString ClipboardFilePath();
    bool isClipboardFile(const QString &path) const;
    // The print run's own file (the data as last printed, copies and filler rows included),
    // never recorded either: it is no address list of the user's.
    static QString LastPrintFilePath();
    bool isLastPrintFile(const QString &path) const;

    // Makes the entry of the path the current row; false when there is none.
    bool locateEntry(const QString &path);
    // Position of the entry of the path in history order, or -1.
    int findEntry(const QString &path) const;
    int entryCount() const;
    QString entryPath(int position) const;

    // Records a file: a known entry gets the file's write time and forgets its snapshot, an
    // unknown one is appended; then the menus are refreshed (menuRefreshNeeded). The
    // clipboard file and the print run's file are ignored.
    DataResult UsedFileListEntry(const QString &file);

    // Deletes the entry of the file with its snapshot file and the file's remembered print
    // options. Success when there is no entry. A snapshot that cannot be removed keeps the entry.
    DataResult DeleteUsedFileListRec(const QString &file);
    // The same for the current entry.
    DataResult deleteCurrentEntry();

    // Checks an existing file's entry against the disk: a changed file loses its entry, a
    // missing or replaced snapshot is forgotten.
    void Reconcile(const QString &path);

    struct ReopenResult
    {
        bool reopened = false;
        bool csv = false; // the file is a CSV file: its column assignment can be run again
    };
    // Loads the file's snapshot (CSV) or the file itself (JSON) into CustDataMT when its entry
    // allows it, renewing the entry. A load that fails counts as not reopened.
    ReopenResult Reopen(const QString &path);

    enum class OpenStep { Missing, Reopened, NotReopened };
    // The history's part of opening a file by path in a mode (0 new, 1 from the history, 2 run
    // the column assignment again): a file that is gone loses its entry; an existing one is
    // reconciled and, in mode 1, reopened from its snapshot when possible.
    OpenStep PrepareOpen(const QString &path, int mode, ReopenResult *reopen = nullptr);

    // Writes the current address list as the file's snapshot (atomically) and stores it in the
    // file's entry. Nothing is written for a file without entry (the clipboard file).
    DataResult RecordSnapshot(const QString &path);

    struct MenuEntry
    {
        QString caption; // "3 " + display abbreviation; the window escapes "&"
        QString path;
    };
    struct FileMenu
    {
        QList<MenuEntry> history; // at most ten, newest first
        QList<MenuEntry> testData; // at most three files of AppDir/Temp
        bool historyCommandsVisible = false; // "全ての履歴" and "使用履歴削除"
    };
    // Drops entries whose original file is gone (IsFileGone; with their snapshots and print
    // options) and entries of the print run's file, then lists the menu entries. The history is left on its first
    // entry.
    FileMenu ActionFileListMenuSet();
    static QList<MenuEntry> TestDataFiles();

    // Removes every entry at once; snapshot files and remembered print options stay.
    void EmptyHistory();

    // The JSON export: asks for a name when it is empty (false on cancel), makes the extension
    // ".Json", saves the table and records the file. Any error gives false without a message.
    bool DBSaveAndEntryJson(MemTable *dataset, QString &fileName, Dialogs &dialogs);

    struct StartupReopen
    {
        bool reopen = false;
        QString originalFile; // the file shown in status panel 2; empty when not reopened
        QString loadFile; // what is loaded into the address list; empty: nothing
        bool csv = false;
    };
    // Whether the newest entry is reopened at start-up: its file exists with the recorded write
    // time and it was touched less than 240 hours before now.
    StartupReopen DecideStartupReopen(const QDateTime &now) const;
    struct StartupResult
    {
        QString statusText; // status panel 2
        bool csvLoaded = false;
        QString error; // the file could not be loaded; the list stays empty
    };
    StartupResult ReopenLastFile();

    // The reason of the last refused deletion.
    QString lastError() const { return m_lastError; }

signals:
    // A file was recorded: the window refreshes its menus.
    void menuRefreshNeeded();

private:
    void installRules();
    bool removeEntryFiles(RecordSet &entry);
    DataResult storeCurrent(const std::function<void(RecordSet &)> &change);
    MemTable *addressList() const;
    MemTable *printOptions() const;

    QPointer<TAtenaDB> m_db; // the data module may end first
    Clock m_clock;
    QString m_lastError;
};
