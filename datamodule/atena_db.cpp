/*
 * Owns the program's database connection, its datasets and its memory tables, and runs the start.
 * The start reads the settings and then connects either to a PostgreSQL server or to a SQLite file
 * guarded by a lock file. It then writes the shipped files, loads the user history, checks the
 * version (upgrading when needed) and sets up the zip-code tables. For a file, lockDatabase must
 * run before checkDatabase: it decides m_readOnly, creates a missing file under the exclusive lock
 * and holds a shared lock, which Connect takes again after compaction. The address tables'
 * calculation rules pass each row to CalcAddressDerivedFields together with m_builder and the
 * office data that ReloadZipTables reloads.
 */
#include "datamodule/atena_db.h"

#include "barcode/address_record.h"
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "common/save_file.h"
#include "common/text_functions.h"
#include "data/compaction.h"
#include "data/schema.h"
#include "datamodule/memory_tables.h"
#include "postal/zip_table_refresh.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The Class1 value of the version row; VersionQSql selects the row with the same literal.
const QString VersionClass = QStringLiteral("バージョン");

// How long a start waits while another copy creates or compacts the database.
constexpr int LockWaitMs = 30000;

// SQLite's primary result codes that the start tells apart.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

QString connectFailedMessage(const QString &reason)
{
    return QStringLiteral("データベースに接続できません！！\r\nプログラムを終了します\r\n\r\n") + reason;
}

QString inUseReason(const QString &path)
{
    return QStringLiteral("他のプログラムがデータベースを使用中です。しばらくしてからやり直してください。\r\n") + path;
}

QString folderReadOnlyReason(const QString &folder)
{
    return QStringLiteral("データベースのフォルダーが読み取り専用です。書き込む処理はできません。\r\n") + folder;
}

QString notWritableReason(const QString &path)
{
    return QStringLiteral("データベースに書き込めません（読み取り専用のファイルです）。\r\n") + path;
}

// The reason of an engine failure: in use, damaged (with the engine's words) or other.
QString engineReason(int code, const QString &engineMessage, const QString &path)
{
    switch (code) {
    case SqliteBusy:
    case SqliteLocked:
        return inUseReason(path);
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return QStringLiteral("データベースが壊れています（%1）。\r\n").arg(engineMessage) + path;
    case SqliteReadOnly:
        return notWritableReason(path);
    default:
        return QStringLiteral("データベースを開けません（%1）。\r\n").arg(engineMessage) + path;
    }
}

// Uses the engine's own message, or the connection's general error text when that is empty.
QString engineReason(const Database &db, const QString &path)
{
    return engineReason(
        db.lastErrorCode(), db.lastEngineMessage().isEmpty() ? db.lastError() : db.lastEngineMessage(), path);
}

QString engineReason(const QSqlError &error, const QString &path)
{
    // The native code may be an extended result code whose low byte is the primary code: 261 &
    // 0xff gives 5, busy. A code that is not a number becomes 0 and takes the default case.
    return engineReason(error.nativeErrorCode().toInt() & 0xff, error.databaseText(), path);
}

// Writable by this process: the system's own answer, which also holds for a read-only mount.
bool isFolderWritable(const QString &folder)
{
    // AT_EACCESS tests with the effective user and group, the identity that will create the files.
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
}

// Moves a finished file into place; never replaces a file that is already there.
bool moveIntoPlace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE fails with EEXIST instead of overwriting, so one copy's new database cannot
    // replace another's.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EEXIST means the target appeared; the result is false and the temporary file remains for the
    // caller to remove.
    if (errno == EEXIST)
        return false;
    // File systems without that rename (some network shares): a hard link refuses an
    // existing name as well.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Last resort, safe under the exclusive lock after the check that the file is missing.
    return !QFileInfo::exists(to) && std::rename(source.constData(), target.constData()) == 0;
}

// Tables and columns that every version of this program's database has had, from the oldest
// one that the upgrade converts. failed: the engine could not read the schema.
bool hasProgramTables(const QSqlDatabase &db, QSqlError *failed)
{
    // Six table and column pairs; all six must be present for the file to count as this program's
    // database.
    const struct
    {
        const char *table;
        const char *column;
    } marks[] = {{"EnvelopeStyle", "EnvelopeName"}, {"EnvFont", "EnvID"}, {"Signature", "Title"},
        {"ConstDef", "Class1"}, {"ConstDef", "S1"}, {"PastRecord", "OpenTimeStamp"}};
    for (const auto &mark : marks) {
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(mark.table)))) {
            *failed = columns.lastError();
            return false;
        }
        bool found = false;
        while (!found && columns.next())
            found = columns.value(1).toString() == QLatin1String(mark.column);
        if (!found)
            return false;
    }
    return true;
}

QString isoTime(const QDateTime &time)
{
    // Both the version row and the session rows store date-times as text in this format,
    // milliseconds included.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

TAtenaDB::TAtenaDB(QObject *parent)
    : TAtenaDB(QStringLiteral("AtenaDB"), parent)
{
}

TAtenaDB::TAtenaDB(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , m_db(connectionName)
{
    // These hold the design-time statements until RunUpgrade replaces them. The rules come last
    // because they attach to memory tables created just before.
    EnvelopeStyleQText = EnvelopeStyleQSql;
    SignatureQText = SignatureQSql;
    createDatasets();
    createMemoryTables();
    installCalculationRules();
}

namespace {

// A column of a row by its name; its place is remembered, as the rules run for every row and a
// lookup by name costs more than the rest of the rule.
class ColumnOf
{
public:
    explicit ColumnOf(const QString &name)
        : m_name(name)
    {
    }
    // Looks the name up again when the cached slot is out of range or now holds another name, so a
    // changed field list is followed. A name the list lacks gives -1 and is looked up again on
    // every call.
    int in(const FieldList &fields)
    {
        if (m_index < 0 || m_index >= fields.size() || fields.at(m_index).name != m_name)
            m_index = fields.indexOf(m_name);
        return m_index;
    }

private:
    QString m_name;
    int m_index = -1;
};

} // namespace

void TAtenaDB::installCalculationRules()
{
    // Each call builds a new lambda with its own ColumnOf caches, so CustDataMT and CustDataPT,
    // whose field lists differ, never share indexes. mutable lets the caches update between calls.
    auto rule = [this](AddressTable table) {
        return [this, table, postCode = ColumnOf(QStringLiteral("PostCode")), add1 = ColumnOf(QStringLiteral("Add1")),
                   add2 = ColumnOf(QStringLiteral("Add2")), custCode = ColumnOf(QStringLiteral("CustCode")),
                   name1 = ColumnOf(QStringLiteral("Name1")), name2 = ColumnOf(QStringLiteral("Name2")),
                   bunrui = ColumnOf(QStringLiteral("Bunrui")), bar3 = ColumnOf(QStringLiteral("PostBarCode3")),
                   bar2 = ColumnOf(QStringLiteral("PostBarCode2"))](RecordRef &row) mutable {
            const FieldList &fields = row.fields();
            // The rule copies the row's texts into an AddressRecord, lets CalcAddressDerivedFields
            // fill the bar-code fields, and writes those fields back to the row.
            AddressRecord record;
            record.PostCode = row.value(postCode.in(fields)).toString();
            record.Add1 = row.value(add1.in(fields)).toString();
            record.Add2 = row.value(add2.in(fields)).toString();
            // The other text fields only for the test for unreadable characters.
            record.CustCode = row.value(custCode.in(fields)).toString();
            record.Name1 = row.value(name1.in(fields)).toString();
            record.Name2 = row.value(name2.in(fields)).toString();
            record.Bunrui = row.value(bunrui.in(fields)).toString();
            CalcAddressDerivedFields(record, table, m_builder, m_offices);
            row.setValue(bar3.in(fields), record.PostBarCode3);
            // Only CustDataMT also receives PostBarCode2.
            if (table == AddressTable::CustDataMT)
                row.setValue(bar2.in(fields), record.PostBarCode2);
        };
    };
    CustDataMT->setCalculationRule(rule(AddressTable::CustDataMT));
    CustDataPT->setCalculationRule(rule(AddressTable::CustDataPT));
    // The kanji-numeral address lines are shown, not stored.
    CustDataPT->setCalcFields([add1 = ColumnOf(QStringLiteral("Add1")), add2 = ColumnOf(QStringLiteral("Add2")),
                                  kanji1 = ColumnOf(QStringLiteral("Add1Kanji")),
                                  kanji2 = ColumnOf(QStringLiteral("Add2Kanji"))](RecordRef &row) mutable {
        // Runs for each row to fill Add1Kanji and Add2Kanji from the address lines through
        // DigitsToKanji.
        const FieldList &fields = row.fields();
        row.setValue(kanji1.in(fields), DigitsToKanji(row.value(add1.in(fields)).toString()));
        row.setValue(kanji2.in(fields), DigitsToKanji(row.value(add2.in(fields)).toString()));
    });
}

bool TAtenaDB::ReloadZipTables(QString *error)
{
    // A failed town load leaves m_towns empty, and the office data is reloaded regardless. When
    // both loads fail, the town error is the one reported.
    const LoadResult towns = LoadZipTownsFromDatabase(m_db, m_towns);
    if (!towns)
        m_towns.clear();
    const LoadResult offices = m_offices.reload(m_db);
    if (error && (!towns || !offices))
        *error = towns ? offices.error : towns.error;
    return towns && offices;
}

void TAtenaDB::SetUpZipTablesAtStartUp()
{
    const int rows = CountZipTableRows(m_db, ZipTableKind::Address);
    // A negative count means the query failed and starts no filling. Fewer than 10 rows starts a
    // fill from the shipped archives. The in-memory data is reloaded either way.
    if (rows >= 0 && rows < 10) {
        const ZipSetUpResult filled = FillZipTablesFromShippedArchives(m_db);
        if (!filled.ok)
            qWarning("zip-code tables not filled: %s", qPrintable(filled.error));
    }
    ReloadZipTables();
}

void TAtenaDB::ZipTablesChanged()
{
    ReloadZipTables();
    MemTable &list = *CustDataMT;
    // Skipped while the table is closed or a row is being edited; the zip data itself has already
    // been reloaded above.
    if (!list.isActive() || list.isEditing())
        return;
    // Rows hidden by the filter are computed too.
    list.recalculateAll();
}

void TAtenaDB::createDatasets()
{
    // Each dataset is a child of this object and uses m_db, with its statement and its table name,
    // which may be empty.
    auto make = [this](const QString &name, const QString &sql, const QString &table) {
        auto *dataset = new Dataset(&m_db, this);
        dataset->setObjectName(name);
        dataset->setSql(sql);
        dataset->setTable(table);
        return dataset;
    };
    EnvelopeStyleQ = make(QStringLiteral("EnvelopeStyleQ"), EnvelopeStyleQSql, QStringLiteral("EnvelopeStyle"));
    EnvFontQ = make(QStringLiteral("EnvFontQ"), EnvFontQSql, QStringLiteral("EnvFont"));
    // EnvFontQ is linked to EnvelopeStyleQ through ID, the value its statement selects by as :ID.
    EnvFontQ->setMasterLink(EnvelopeStyleQ, QStringLiteral("ID"), QStringLiteral("ID"));
    EnvelopeSizeQ = make(QStringLiteral("EnvelopeSizeQ"), EnvelopeSizeQSql, QString());
    SignatureQ = make(QStringLiteral("SignatureQ"), SignatureQSql, QStringLiteral("Signature"));
    SignPenStyleQ = make(QStringLiteral("SignPenStyleQ"), SignPenStyleQSql, QString());
    VersionQ = make(QStringLiteral("VersionQ"), VersionQSql, QString());
    PrintUserStyleQ = make(QStringLiteral("PrintUserStyleQ"), PrintUserStyleQSql, QStringLiteral("PrintUserStyle"));
    PastRecordQ = make(QStringLiteral("PastRecordQ"), PastRecordQSql, QStringLiteral("PastRecord"));
    PostZipCodeQ = make(QStringLiteral("PostZipCodeQ"), PostZipCodeQSql, QString());
    JigyosyoZipCodeQ = make(QStringLiteral("JigyosyoZipCodeQ"), JigyosyoZipCodeQSql, QString());
    // The two zip-code datasets get fixed field definitions with lengths and captions; NameKana is
    // marked hidden.
    PostZipCodeQ->setFieldDefs({FieldDef::text(QStringLiteral("ZipCode"), 7, QStringLiteral("郵便番号")),
        FieldDef::text(QStringLiteral("Prefectures"), 20, QStringLiteral("都道府県")),
        FieldDef::text(QStringLiteral("Municipalities"), 30, QStringLiteral("市町村")),
        FieldDef::text(QStringLiteral("Machi"), 120, QStringLiteral("町、丁目、大字等"))});
    JigyosyoZipCodeQ->setFieldDefs(
        {FieldDef::of(QStringLiteral("JISCode"), FieldType::Int32, QStringLiteral("所在地JISCode")),
            FieldDef::text(QStringLiteral("NameKana"), 255, QStringLiteral("大口事業所名（カナ）")).hidden(),
            FieldDef::text(QStringLiteral("NameKanji"), 255, QStringLiteral("大口事業所名（漢字）")),
            FieldDef::text(QStringLiteral("Prefectures"), 255, QStringLiteral("都道府県名")),
            FieldDef::text(QStringLiteral("Municipalities"), 255, QStringLiteral("市区町村名")),
            FieldDef::text(QStringLiteral("Town"), 255, QStringLiteral("町域名")),
            FieldDef::text(QStringLiteral("AddNo"), 255, QStringLiteral("小字名、丁目、番地等")),
            FieldDef::text(QStringLiteral("ZipCode"), 255, QStringLiteral("個別郵便番号"))});
    SelectJigyosyoZipCodeQ = make(QStringLiteral("SelectJigyosyoZipCodeQ"), SelectJigyosyoZipCodeQSql, QString());
}

void TAtenaDB::createMemoryTables()
{
    auto make = [this](const QString &name, const QList<FieldDef> &fields) {
        auto *table = new MemTable(name, this);
        table->setObjectName(name);
        table->setFields(fields);
        return table;
    };
    CustDataMT = make(QStringLiteral("CustDataMT"), CustDataMTFields());
    CustDataPT = make(QStringLiteral("CustDataPT"), CustDataPTFields());
    CustDataPEditHistoryT = make(QStringLiteral("CustDataPEditHistoryT"), CustDataPEditHistoryTFields());
    UsedFileListMemT = make(QStringLiteral("UsedFileListMemT"), UsedFileListMemTFields());
    // UsedFileListMemT is kept in the order of its TouchTime index, and PrintErrorT in LineNo
    // order.
    UsedFileListMemT->addIndex(QStringLiteral("by_TouchTime"), QStringLiteral("TouchTime:D"));
    UsedFileListMemT->setActiveIndex(QStringLiteral("by_TouchTime"));
    PrintOptionMemT = make(QStringLiteral("PrintOptionMemT"), PrintOptionMemTFields());
    PrintErrorT = make(QStringLiteral("PrintErrorT"), PrintErrorTFields());
    PrintErrorT->addIndex(QStringLiteral("by_LineNo"), QStringLiteral("LineNo"));
    PrintErrorT->setActiveIndex(QStringLiteral("by_LineNo"));
}

void TAtenaDB::LoadUserHistoryFiles()
{
    const struct
    {
        MemTable *table;
        QString file;
    } files[] = {{UsedFileListMemT, UsedFileListJsonName()}, {PrintOptionMemT, PrintOptionJsonName()}};
    for (const auto &entry : files) {
        // Each table is opened even when no file exists, so it is active and usable for the whole
        // run.
        entry.table->open();
        const QString path = UserJsonPath(entry.file);
        if (!QFileInfo::exists(path))
            continue;
        // A file that fails to load leaves an empty table, and the file is set aside so that the
        // save at the end does not overwrite it.
        if (const DataResult loaded = entry.table->load(path); !loaded) {
            entry.table->emptyTable();
            keepDamagedHistoryFile(path, loaded.message);
        }
    }
}

void TAtenaDB::keepDamagedHistoryFile(const QString &path, const QString &error)
{
    // The user's history is not lost to the empty one written at the end: the file is kept
    // under a dated name, or, where it cannot be renamed, left alone for this run.
    const QString kept
        = path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString text = QStringLiteral("履歴ファイルを読み込めませんでした。空の履歴で始めます。\r\n") + error
        + QStringLiteral("\r\n");
    // The kept name adds the current time to the second: path + ".damaged-yyyyMMdd-HHmmss". When
    // that name is taken or the rename fails, the path goes into m_keptHistoryFiles and
    // SaveUserHistoryFiles skips it for this run.
    if (!QFileInfo::exists(kept) && QFile::rename(path, kept)) {
        text += QStringLiteral("元のファイルは次の名前で残しました。\r\n") + kept;
    } else {
        m_keptHistoryFiles.append(path);
        text += QStringLiteral("元のファイルはそのまま残し、この実行中は上書きしません。\r\n") + path;
    }
    AppDialogs().message(MsgKind::Warning, text, MsgButton::Ok);
}

bool TAtenaDB::SaveUserHistoryFiles()
{
    QStringList failures;
    auto save = [this, &failures](MemTable *table, const QString &name) {
        const QString path = UserJsonPath(name);
        // A file left in place after a failed load is not written during this run.
        if (m_keptHistoryFiles.contains(path))
            return;
        if (const DataResult saved = table->save(path); !saved)
            failures << saved.message;
    };
    // Both tables are saved even when the first save fails, and all failure messages are shown
    // together.
    save(UsedFileListMemT, UsedFileListJsonName());
    save(PrintOptionMemT, PrintOptionJsonName());
    // Saved at the end of the run: the user is told now, or never.
    if (!failures.isEmpty())
        AppDialogs().message(MsgKind::Warning, UnsavedAtEndText(failures), MsgButton::Ok);
    return failures.isEmpty();
}

TAtenaDB::~TAtenaDB()
{
    CloseConnection();
}

QString TAtenaDB::DatabaseFilePath() const
{
    // DataBaseDir is joined without a separator, so it has to end with one.
    return DataBaseDir + DatabaseFileName();
}

bool TAtenaDB::Connect()
{
    // Also serves to reconnect after compaction; a connection that is already open is kept.
    if (m_db.isOpen())
        return true;
    if (m_settings.isPostgres())
        return m_db.openPostgres(m_settings);
    // The shared lock tells other copies that this one uses the file (compaction waits for it).
    // A read-only folder without lock file is used without one: no copy can write there.
    const SharedFileLock::OpenResult lock = m_lock.open(DatabaseFilePath());
    if (lock == SharedFileLock::OpenResult::Failed || (lock == SharedFileLock::OpenResult::Missing && !m_readOnly))
        return false;
    // Waits up to LockWaitMs for the shared lock. On any later failure the lock is released, so no
    // claim on the file is left behind.
    if (m_lock.isOpen() && !m_lock.lockShared(LockWaitMs)) {
        m_lock.release();
        return false;
    }
    if (!m_db.openSqlite(DatabaseFilePath(), m_readOnly ? Database::Access::ReadOnly : Database::Access::ReadWrite)) {
        m_lock.release();
        return false;
    }
    return true;
}

void TAtenaDB::CloseConnection()
{
    // The connection closes before the lock is released, so the file is no longer in use once
    // another copy can lock it exclusively.
    m_db.close();
    m_lock.release();
}

bool TAtenaDB::lockDatabase(DataAccess access, QString *reason)
{
    const QString path = DatabaseFilePath();
    QDir().mkpath(DataBaseDir);
    // A folder that cannot be written, including one mkpath could not make, means read-only mode.
    // ReadWrite access is refused at once; ReadOnly access may then run without a lock file.
    m_readOnly = !isFolderWritable(DataBaseDir);
    if (m_readOnly && access == DataAccess::ReadWrite) {
        *reason = folderReadOnlyReason(DataBaseDir);
        return false;
    }
    const SharedFileLock::OpenResult lock = m_lock.open(path);
    if (lock == SharedFileLock::OpenResult::Failed || (lock == SharedFileLock::OpenResult::Missing && !m_readOnly)) {
        *reason = QStringLiteral("ロックファイルを開けません。\r\n") + LockFilePath(path);
        return false;
    }
    // Copies that start together on a new folder: the one that gets the lock alone creates
    // the file; the others wait for it and then use the same file.
    const QDeadlineTimer deadline(LockWaitMs);
    // Each pass sleeps 50 ms, so the 30000 ms deadline allows about 600 passes. An existing file
    // needs only a shared lock taken without waiting; while another copy holds the lock
    // exclusively, the pass falls through to the wait.
    for (;;) {
        if (QFileInfo::exists(path)) {
            // No open lock file is possible only in read-only mode, and then the file is used as
            // found.
            if (!m_lock.isOpen() || m_lock.lockShared(0))
                return true;
        } else if (m_readOnly) {
            *reason
                = QStringLiteral("データベースがありません。フォルダーが読み取り専用のため作成できません。\r\n") + path;
            return false;
        } else if (m_lock.tryExclusive()) {
            // Existence is tested again under the exclusive lock, because another copy may have
            // created the file between the first test and the lock.
            const bool created = QFileInfo::exists(path) || createDatabaseFile(reason);
            // Afterwards the shared lock kept for the run is taken; if either step fails, the lock
            // file is released.
            if (created && m_lock.lockShared())
                return true;
            m_lock.release();
            return false;
        }
        if (deadline.hasExpired()) {
            m_lock.release();
            *reason = inUseReason(path);
            return false;
        }
        QThread::msleep(50);
    }
}

bool TAtenaDB::createDatabaseFile(QString *reason)
{
    // The new database is made whole in a file of this copy's own and then moved into place,
    // so no other copy ever sees half of it. Only that file is removed when something fails.
    const QString path = DatabaseFilePath();
    // The temporary name adds the process id and a random 32-bit number as eight zero-padded hex
    // digits, for example ".new-4312-0000af3c", which makes a name clash between copies unlikely.
    const QString temp = path
        + QStringLiteral(".new-%1-%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QString error;
    bool made = false;
    {
        // The creating connection exists only inside this block, so it has gone out of scope
        // before the file is moved.
        Database fresh(QStringLiteral("AtenaDB-create"));
        made = fresh.createSqlite(temp) && CreateDatabaseFromSchema(fresh, &error);
        if (!made && error.isEmpty())
            error = fresh.lastError();
    }
    if (made && !moveIntoPlace(temp, path)) {
        error = QStringLiteral("cannot move %1 into place").arg(temp);
        made = false;
    }
    if (!made) {
        // Removes the temporary file and its SQLite rollback journal; the target path is left
        // alone.
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        *reason = QStringLiteral("データベースを作成できません（%1）。\r\n").arg(error) + path;
    }
    return made;
}

bool TAtenaDB::checkDatabase(DataAccess access, QString *reason)
{
    const QString path = DatabaseFilePath();
    if (!m_db.openSqlite(path, m_readOnly ? Database::Access::ReadOnly : Database::Access::ReadWrite)) {
        *reason = engineReason(m_db, path);
        return false;
    }
    // Nothing is written before the file is known as this program's database.
    QSqlError failed;
    // A readable file without the marker columns is refused, and nothing is written to it. A
    // zero-size file gets an extra notice ahead of the message.
    if (!hasProgramTables(m_db.connection(), &failed)) {
        if (failed.isValid())
            *reason = engineReason(failed, path);
        else
            *reason = (QFileInfo(path).size() == 0 ? QStringLiteral("空のファイルです。") : QString())
                + QStringLiteral("本プログラムのデータベースではありません。ファイルには何も書き込んでいません。\r\n")
                + path;
        return false;
    }
    // The engine can report a read-only database even in a writable folder, for example when the
    // file itself is read-only. ReadOnly access then goes on in read-only mode.
    if (m_db.isReadOnly()) {
        if (access == DataAccess::ReadWrite) {
            *reason = notWritableReason(path);
            return false;
        }
        m_readOnly = true;
    }
    return true;
}

bool TAtenaDB::connectServer(QString *reason)
{
    // m_readOnly is cleared, because the folder and file tests of the SQLite path do not apply to
    // a server.
    m_readOnly = false;
    const QString where = m_settings.displayName();
    if (!m_db.openPostgres(m_settings)) {
        *reason = QStringLiteral("データベースサーバーに接続できません（%1）。\r\n").arg(m_db.lastError()) + where;
        return false;
    }
    QSqlQuery lock(m_db.connection());
    // The session advisory lock makes copies that start together on an empty server take turns.
    // Only the first one creates the schema; the others then find all five tables.
    if (!lock.exec(QStringLiteral("SELECT pg_advisory_lock(hashtext('MivaneLumetta schema'))"))) {
        *reason = engineReason(lock.lastError(), where);
        return false;
    }
    QSqlQuery count(m_db.connection());
    int found = -1;
    // Counts how many of the five marker tables exist, by the lower-case names PostgreSQL stores
    // for unquoted names. found stays -1 when the query fails.
    if (count.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                  "current_schema() AND table_name IN ('envelopestyle', 'envfont', 'signature', "
                                  "'constdef', 'pastrecord')"))
        && count.next())
        found = count.value(0).toInt();
    QString error;
    bool ok = true;
    // A count of 0 is an empty schema, which is created now. A count of 5 is this program's
    // database. Any other count, or -1, is refused without writing.
    if (found == 0) {
        ok = CreateDatabaseFromSchema(m_db, &error);
        if (!ok)
            *reason = QStringLiteral("データベースを作成できません（%1）。\r\n").arg(error) + where;
    } else if (found != 5) {
        ok = false;
        *reason = found < 0
            ? engineReason(count.lastError(), where)
            : QStringLiteral("本プログラムのデータベースではありません。何も書き込んでいません。\r\n") + where;
    }
    // Reached on every path after the lock was taken; the unlock's result is not needed.
    lock.exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext('MivaneLumetta schema'))"));
    return ok;
}

bool TAtenaDB::StartUp(DataAccess access)
{
    SetDataFolders();
    QString reason;
    // Unless m_settingsGiven is set, the settings come from the installation ini file, and a read
    // failure ends the start.
    if (!m_settingsGiven) {
        QString error;
        if (!ReadDatabaseSettings(IniFile(InstallationIniPath()), &m_settings, &error)) {
            AppDialogs().message(MsgKind::Error, connectFailedMessage(error), MsgButton::Yes);
            return false;
        }
    }
    // For a file, && runs checkDatabase only after lockDatabase succeeds. Any failure closes the
    // connection and releases the lock before the message appears.
    const bool connected = m_settings.isPostgres() ? connectServer(&reason)
                                                   : lockDatabase(access, &reason) && checkDatabase(access, &reason);
    if (!connected) {
        CloseConnection();
        AppDialogs().message(MsgKind::Error, connectFailedMessage(reason), MsgButton::Yes);
        return false;
    }
    QString error;
    // The shipped files are written only in a writable start, and a failure here does not stop the
    // start.
    if (!m_readOnly) {
        QDir().mkpath(SqlDir);
        WriteShippedSqlFiles(SqlDir, &error);
        WriteShippedHelpFiles(AppDir + QStringLiteral("Help/"), &error);
    }

    LoadUserHistoryFiles();
    CustDataPEditHistoryT->open();

    // Read-only starts skip the version check, the upgrade and the zip-table filling; only the
    // in-memory zip data is reloaded.
    if (m_readOnly) {
        ReloadZipTables(); // a database that cannot be written is used as it is
        return true;
    }
    // A missing version row reads as empty, which differs from any non-empty version text, so such
    // a database takes the upgrade. The row is written only after RunUpgrade succeeds.
    if (ReadVersionRow() != ProgramVersionText()) {
        if (!RunUpgrade(&error))
            AppDialogs().error(error); // the upgrade is tried again at the next start
        else
            WriteVersionRow(ProgramVersionText(), ProgramFileWriteTime());
    }
    // After the upgrade, which creates the town table in an older database.
    SetUpZipTablesAtStartUp();
    return true;
}

QString TAtenaDB::ReadVersionRow()
{
    VersionQ->close();
    // VersionQ is closed first so that open() reads the row afresh, and it is closed again after
    // reading.
    if (VersionQ->open() && VersionQ->recordCount() > 0) {
        const QString version = VersionQ->value(QStringLiteral("Version")).toString();
        VersionQ->close();
        return version;
    }
    VersionQ->close();
    // With no row yet, one holding only Class1 is inserted so that the UPDATE in WriteVersionRow
    // has a row to change.
    m_db.exec(QStringLiteral("Insert Into ConstDef (Class1) Values ('バージョン')"));
    return QString();
}

bool TAtenaDB::WriteVersionRow(const QString &version, const QDateTime &exeTime)
{
    // Updates every ConstDef row of the version class, with the time as text in isoTime's format.
    return m_db
        .exec(QStringLiteral("Update ConstDef Set S1 = :Version, DT = :ExeDateTime Where Class1 = :Class1"),
            {{QStringLiteral("Version"), version}, {QStringLiteral("ExeDateTime"), isoTime(exeTime)},
                {QStringLiteral("Class1"), VersionClass}})
        .ok;
}

bool TAtenaDB::RunUpgrade(QString *error)
{
    // 1. The style-list files, written before any schema change.
    for (StyleListKind kind : {StyleListKind::AllStyles, StyleListKind::Labels, StyleListKind::Envelopes}) {
        // EnvelopeStyleQText takes each list in turn and keeps the last one, the Envelopes list. A
        // failed write returns before any schema change, so the version stays old and the upgrade
        // runs again at the next start.
        EnvelopeStyleQText = StyleListStatement(kind);
        if (!WriteSqlTextFile(SqlDir, StyleListFileName(kind), EnvelopeStyleQText, error))
            return false;
    }
    // 2. Sender blocks: own, unowned and public ones.
    SignatureQText = SignatureListStatement();

    // 3.-7. Schema steps; each failure means the step was done before and is ignored.
    if (m_db.exec(QStringLiteral("ALTER TABLE  EnvelopeStyle ADD COLUMN Private YESNO")))
        m_db.exec(QStringLiteral("Update EnvelopeStyle Set Private = False"));
    // Each fill runs only when its ALTER succeeds, so a later run does not reset values that are
    // already set.
    if (m_db.exec(QStringLiteral("ALTER TABLE  Signature ADD COLUMN Private YESNO")))
        m_db.exec(QStringLiteral("Update Signature Set Private = False"));
    if (m_db.exec(QStringLiteral("ALTER TABLE  EnvelopeStyle ADD COLUMN PostBarCodeSize DOUBLE")))
        m_db.exec(QStringLiteral("Update EnvelopeStyle Set PostBarCodeSize = 10"));
    const QString addStyleColumns = QStringLiteral("ALTER TABLE EnvFont \r\n"
                                                   "ADD PostCode_Style Byte, PostCode_Color  Char(20), \r\n"
                                                   "    Add1_Style     Byte, Add1_Color      Char(20), \r\n"
                                                   "    Add2_Style     Byte, Add2_Color      Char(20), \r\n"
                                                   "    Name1_Style    Byte, Name1_Color     Char(20), \r\n"
                                                   "    Name2_Style    Byte, Name2_Color     Char(20), \r\n"
                                                   "    Custcode_Style Byte, Custcode_Color  Char(20) ");
    // The old _Bold columns are dropped only when the style columns were added and the new
    // font-copy file was saved; otherwise they stay.
    if (m_db.exec(addStyleColumns)) {
        if (WriteSqlTextFile(SqlDir, FontCopySqlFileName, FontCopyStatementText()))
            m_db.exec(QStringLiteral("ALTER TABLE EnvFont \r\n"
                                     "DROP PostCode_Bold, \r\n"
                                     "     Add1_Bold, \r\n"
                                     "     Add2_Bold, \r\n"
                                     "     Name1_Bold, \r\n"
                                     "     Name2_Bold, \r\n"
                                     "     Custcode_Bold"));
    }
    // Creating a table that already exists fails, and that result is ignored like the other steps.
    m_db.exec(QStringLiteral("CREATE TABLE PostZipCode \r\n"
                             "( ZipCode TEXT(7), Prefectures TEXT(20), Municipalities TEXT(30), Machi TEXT(120) )"));
    m_db.exec(QStringLiteral("ALTER TABLE  PastRecord \r\nAdd ScreenSize TEXT(20)"));
    // Schema steps cannot make the upgrade fail; only the file writes of step 1 can.
    return true;
}

int TAtenaDB::AppendSessionRow(const PlatformIdentity &identity, const QDateTime &openTime)
{
    // Each text is cut before binding: 30, 30, 100, 20 and 20 characters.
    const SqlResult result = m_db.exec(
        QStringLiteral("INSERT INTO PastRecord (OpenTimeStamp, ComName, UserName, OS, LocalAddress, ScreenSize) "
                       "VALUES (:OpenTimeStamp, :ComName, :UserName, :OS, :LocalAddress, :ScreenSize)"),
        {{QStringLiteral("OpenTimeStamp"), isoTime(openTime)},
            {QStringLiteral("ComName"), identity.computerName.left(30)},
            {QStringLiteral("UserName"), identity.loginName.left(30)},
            {QStringLiteral("OS"), identity.osDescription.left(100)},
            {QStringLiteral("LocalAddress"), identity.localAddress.left(20)},
            {QStringLiteral("ScreenSize"), identity.screenSize.left(20)}});
    // 0 stands for no row. CompleteSessionRow refuses ids of 0 or less, so a failed insert never
    // leads to an update.
    PastRecordID = result.ok ? result.lastInsertId.toInt() : 0;
    return PastRecordID;
}

bool TAtenaDB::CompleteSessionRow(int id, const QDateTime &closeTime)
{
    if (id <= 0)
        return false;
    const SqlResult result
        = m_db.exec(QStringLiteral("UPDATE PastRecord SET CloseTimeStamp = :CloseTimeStamp WHERE ID = :ID"),
            {{QStringLiteral("CloseTimeStamp"), isoTime(closeTime)}, {QStringLiteral("ID"), id}});
    // Succeeds only when exactly one row changed, so an id that is no longer in the table gives
    // false.
    return result.ok && result.rowsAffected == 1;
}

bool TAtenaDB::CompactDBJRO(QString *error)
{
    // The server keeps its own files: its tables are vacuumed instead.
    if (m_settings.isPostgres())
        return m_db.isOpen() && CompactServerDatabase(m_db, error) == CompactResult::Done;
    // The file is compacted after the connection and the shared lock are given up. It is reopened
    // only if it was open before, and done reports the compaction alone, not the reconnect.
    const bool wasOpen = m_db.isOpen();
    CloseConnection();
    const bool done = CompactDatabaseFile(DatabaseFilePath(), error) == CompactResult::Done;
    if (wasOpen)
        Connect();
    return done;
}
