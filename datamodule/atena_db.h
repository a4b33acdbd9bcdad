#pragma once
// The data module: folders, the connection to the shared database, the named datasets, the
// memory tables, and the start-up sequence with the upgrade of an older database.

#include "barcode/customer_barcode_builder.h"
#include "common/shell.h"
#include "data/database.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"

#include <QDateTime>
#include <QObject>
#include <QString>

struct PlatformIdentity;

// What a run needs of the database. The program window writes (session rows, styles) and
// refuses a database it cannot write; batch reading (import, render) goes on read-only where
// the folder or the file cannot be written.
enum class DataAccess { ReadWrite, ReadOnlyIfNeeded };

class TAtenaDB : public QObject
{
    Q_OBJECT
public:
    explicit TAtenaDB(QObject *parent = nullptr);
    // A data module with a connection of its own name, beside the program's (a second client
    // in one process).
    explicit TAtenaDB(const QString &connectionName, QObject *parent = nullptr);
    ~TAtenaDB() override;

    // The start-up sequence. False when the database cannot be connected: the error message,
    // with the reason and the path, has been shown and the program must end. A missing
    // database is created; a file that is not this program's database is never written.
    bool StartUp(DataAccess access = DataAccess::ReadWrite);
    // The engine to use in place of the installation ini's [Database] section (the CLI's --pg).
    void UseDatabaseSettings(const DatabaseSettings &settings)
    {
        m_settings = settings;
        m_settingsGiven = true;
    }
    const DatabaseSettings &databaseSettings() const { return m_settings; }
    // The connection only reads: nothing is created, upgraded or written.
    bool IsReadOnly() const { return m_readOnly; }

    static QString DatabaseFileName() { return QStringLiteral("AtenaData.db"); }
    QString DatabaseFilePath() const;

    Database &db() { return m_db; }
    bool Connect();
    void CloseConnection();
    bool IsConnected() const { return m_db.isOpen(); }

    // The version row: creates it when missing; returns the recorded version text.
    QString ReadVersionRow();
    bool WriteVersionRow(const QString &version, const QDateTime &exeTime);
    // Runs the upgrade steps; false only when a list file could not be written (the version
    // row is then left alone and the upgrade runs again at the next start).
    bool RunUpgrade(QString *error);

    // The session row of this run.
    int AppendSessionRow(const PlatformIdentity &identity, const QDateTime &openTime);
    bool CompleteSessionRow(int id, const QDateTime &closeTime);
    int PastRecordID = 0;

    // Compaction of the closed database file; true when it was compacted.
    bool CompactDBJRO(QString *error = nullptr);

    // Statement texts that the style and sender-block lists run (the upgrade sets them).
    QString EnvelopeStyleQText;
    QString SignatureQText;

    // Named datasets, each a query on the one connection.
    Dataset *EnvelopeStyleQ = nullptr;
    Dataset *EnvFontQ = nullptr; // follows the current style's ID
    Dataset *EnvelopeSizeQ = nullptr;
    Dataset *SignatureQ = nullptr;
    Dataset *SignPenStyleQ = nullptr;
    Dataset *VersionQ = nullptr;
    Dataset *PrintUserStyleQ = nullptr;
    Dataset *PastRecordQ = nullptr;
    Dataset *PostZipCodeQ = nullptr;
    Dataset *JigyosyoZipCodeQ = nullptr;
    Dataset *SelectJigyosyoZipCodeQ = nullptr;

    // Kept for the style and print-data windows (set by their rules).
    qint32 SaveEnvRecID = 0; // ID of the current style when EnvelopeStyleQ last closed
    QString EnvSQL0; // the current style-list query, lower-cased
    QString EnvSQL1; // EnvSQL0 without its sort clause
    QString EnvSort0; // the list query's own sort clause
    QString saveCustDataPIndexName;

    // Memory tables.
    MemTable *CustDataMT = nullptr; // the address list
    MemTable *CustDataPT = nullptr; // the print data
    MemTable *CustDataPEditHistoryT = nullptr; // undo of the print-data window
    MemTable *UsedFileListMemT = nullptr; // used-file history, newest first
    MemTable *PrintOptionMemT = nullptr; // print options per address file
    MemTable *PrintErrorT = nullptr; // findings of the print error check
    // While on, every edit of a print row is recorded in CustDataPEditHistoryT for undo;
    // rebuilding the print data turns it on.
    bool CustDataPTEditHistryRecord = false;

    static QString UsedFileListJsonName() { return QStringLiteral("UsedFileList.Json"); }
    static QString PrintOptionJsonName() { return QStringLiteral("PrintOption.Json"); }
    // Loads the per-user history files into their tables (missing files leave them empty).
    void LoadUserHistoryFiles();
    // Saves them back; false when a file could not be written, which the user is told (the
    // earlier file stays).
    bool SaveUserHistoryFiles();

    // The zip tables held in memory for the barcode builder; reload after a table changed.
    bool ReloadZipTables(QString *error = nullptr);
    // Start-up: when PostZipCode holds fewer than 10 rows (a new database, or tables never
    // filled), both zip tables are filled from the archives shipped with the program, without
    // a question and without the network; then the tables are loaded into memory.
    void SetUpZipTablesAtStartUp();
    // After a zip table was refilled: the tables in memory are loaded again and the barcodes of
    // the address list computed again.
    void ZipTablesChanged();
    const CustomerBarcodeBuilder &barcodeBuilder() const { return m_builder; }
    const JigyosyoZipCodes &businessZipCodes() const { return m_offices; }
    const MemoryZipTownLookup &zipTowns() const { return m_towns; }

private:
    void installCalculationRules();
    void createDatasets();
    void createMemoryTables();

    // Steps of the connection at start; each gives the user's reason on failure.
    bool lockDatabase(DataAccess access, QString *reason);
    bool createDatabaseFile(QString *reason);
    bool checkDatabase(DataAccess access, QString *reason);
    // The database on a PostgreSQL server: connects, and makes the schema when the database
    // holds none of the program's tables yet (one client at a time, under an advisory lock).
    bool connectServer(QString *reason);
    void keepDamagedHistoryFile(const QString &path, const QString &error);

    Database m_db;
    DatabaseSettings m_settings;
    bool m_settingsGiven = false;
    SharedFileLock m_lock;
    bool m_readOnly = false;
    QStringList m_keptHistoryFiles; // unreadable at start: never overwritten in this run
    MemoryZipTownLookup m_towns;
    JigyosyoZipCodes m_offices;
    CustomerBarcodeBuilder m_builder {&m_towns, &m_offices};
};
