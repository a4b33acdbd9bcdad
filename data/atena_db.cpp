/*
 * Owns the program's SQLite connection and the file lock that goes with it. StartUp sets the
 * folders and opens the existing file or builds a new one from the schema. It then writes the
 * shipped SQL and help files and runs the upgrade steps when the stored version row differs from
 * the program's version. PastRecord gets one row per session, opened and later closed, and
 * compaction closes the connection around its work.
 */
#include "data/atena_db.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "data/compaction.h"
#include "data/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Key of the ConstDef row holding the version text and the program file time.
const QString VersionClass = QStringLiteral("バージョン");

// Same text form as the other stored date-times, so these times compare in order as text.
QString isoTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

TAtenaDB::TAtenaDB(QObject *parent)
    : QObject(parent)
{
    EnvelopeStyleQText = EnvelopeStyleQSql;
    SignatureQText = SignatureQSql;
}

TAtenaDB::~TAtenaDB()
{
    CloseConnection();
}

QString TAtenaDB::DatabaseFilePath() const
{
    return DataBaseDir + DatabaseFileName();
}

bool TAtenaDB::Connect()
{
    // A second call while open does nothing, so callers may connect without checking first.
    if (m_db.isOpen())
        return true;
    // The shared lock tells other copies that this one uses the file (compaction waits for it).
    if (!m_lock.acquire(DatabaseFilePath()))
        return false;
    // A failed open lets the lock go, so the file is not left marked as in use.
    if (!m_db.openSqlite(DatabaseFilePath())) {
        m_lock.release();
        return false;
    }
    return true;
}

void TAtenaDB::CloseConnection()
{
    m_db.close();
    m_lock.release();
}

bool TAtenaDB::createDatabase(QString *error)
{
    // error must not be null; every failure path writes to it.
    if (!QDir().mkpath(DataBaseDir)) {
        *error = QStringLiteral("cannot create %1").arg(DataBaseDir);
        return false;
    }
    if (!m_lock.acquire(DatabaseFilePath())) {
        *error = QStringLiteral("cannot lock %1").arg(DatabaseFilePath());
        return false;
    }
    // A message from the schema step is kept; the engine's last error fills error only when
    // nothing was written.
    if (!m_db.createSqlite(DatabaseFilePath()) || !CreateDatabaseFromSchema(m_db, error)) {
        if (error->isEmpty())
            *error = m_db.lastError();
        CloseConnection();
        QFile::remove(DatabaseFilePath()); // a half-made new file is no use to anyone
        return false;
    }
    return true;
}

bool TAtenaDB::StartUp()
{
    // Must come first, since the database, SQL and help paths are built from these folders.
    SetDataFolders();
    QString error;
    // Only a missing file is created; an existing file that does not open is never touched.
    const bool connected = QFileInfo::exists(DatabaseFilePath()) ? Connect() : createDatabase(&error);
    if (!connected) {
        AppDialogs().message(MsgKind::Error, QStringLiteral("データベースに接続できません！！\r\nプログラムを終了します"),
                             MsgButton::Yes);
        return false;
    }
    QDir().mkpath(SqlDir);
    // Failures here only leave text in error and do not stop the start.
    WriteShippedSqlFiles(SqlDir, &error);
    WriteShippedHelpFiles(AppDir + QStringLiteral("Help/"), &error);

    // Memory tables and the per-user history files join here.

    if (ReadVersionRow() != ProgramVersionText()) {
        if (!RunUpgrade(&error)) {
            AppDialogs().error(error);
            return true; // the connection works; the upgrade is tried again at the next start
        }
        WriteVersionRow(ProgramVersionText(), ProgramFileWriteTime());
    }
    return true;
}

QString TAtenaDB::ReadVersionRow()
{
    auto query = m_db.select(VersionQSql);
    if (query.next())
        return query.value(0).toString();
    // The missing row is inserted with only its class set, so WriteVersionRow's update has a row
    // to change; the empty result never matches the program version, so a new database goes
    // through the upgrade.
    m_db.exec(QStringLiteral("Insert Into ConstDef (Class1) Values ('バージョン')"));
    return QString();
}

bool TAtenaDB::WriteVersionRow(const QString &version, const QDateTime &exeTime)
{
    return m_db
        .exec(QStringLiteral("Update ConstDef Set S1 = :Version, DT = :ExeDateTime Where Class1 = :Class1"),
              {{QStringLiteral("Version"), version},
               {QStringLiteral("ExeDateTime"), isoTime(exeTime)},
               {QStringLiteral("Class1"), VersionClass}})
        .ok;
}

bool TAtenaDB::RunUpgrade(QString *error)
{
    // false comes only from a style-list file that cannot be written; every later step ignores its
    // result.
    const QString user = GetLoginUserName();
    // 1. The style-list files, written before any schema change.
    for (StyleListKind kind : {StyleListKind::AllStyles, StyleListKind::Labels, StyleListKind::Envelopes}) {
        // After the loop EnvelopeStyleQText holds the envelope-list statement, the last kind
        // written.
        EnvelopeStyleQText = StyleListStatement(kind, user);
        if (!WriteSqlTextFile(SqlDir, StyleListFileName(kind), EnvelopeStyleQText, error))
            return false;
    }
    // 2. Sender blocks: own, unowned and public ones.
    SignatureQText = SignatureListStatement(user);

    // 3.-7. Schema steps; each failure means the step was done before and is ignored.
    if (m_db.exec(QStringLiteral("ALTER TABLE  EnvelopeStyle ADD COLUMN Private YESNO")))
        m_db.exec(QStringLiteral("Update EnvelopeStyle Set Private = False"));
    if (m_db.exec(QStringLiteral("ALTER TABLE  Signature ADD COLUMN Private YESNO")))
        m_db.exec(QStringLiteral("Update Signature Set Private = False"));
    const QString addStyleColumns = QStringLiteral(
        "ALTER TABLE EnvFont \r\n"
        "ADD PostCode_Style Byte, PostCode_Color  Char(20), \r\n"
        "    Add1_Style     Byte, Add1_Color      Char(20), \r\n"
        "    Add2_Style     Byte, Add2_Color      Char(20), \r\n"
        "    Name1_Style    Byte, Name1_Color     Char(20), \r\n"
        "    Name2_Style    Byte, Name2_Color     Char(20), \r\n"
        "    Custcode_Style Byte, Custcode_Color  Char(20) ");
    // The old Bold columns are dropped only when the new columns were added and the font-copy file
    // was written.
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
    m_db.exec(QStringLiteral("CREATE TABLE PostZipCode \r\n"
                             "( ZipCode TEXT(7), Prefectures TEXT(20), Municipalities TEXT(30), Machi TEXT(120) )"));
    m_db.exec(QStringLiteral("ALTER TABLE  PastRecord \r\nAdd ScreenSize TEXT(20)"));
    return true;
}

int TAtenaDB::AppendSessionRow(const PlatformIdentity &identity, const QDateTime &openTime)
{
    // Values are cut to fixed lengths before the insert: 30 for names, 100 for the OS, 20 for
    // address and screen size.
    const SqlResult result = m_db.exec(
        QStringLiteral("INSERT INTO PastRecord (OpenTimeStamp, ComName, UserName, OS, LocalAddress, ScreenSize) "
                       "VALUES (:OpenTimeStamp, :ComName, :UserName, :OS, :LocalAddress, :ScreenSize)"),
        {{QStringLiteral("OpenTimeStamp"), isoTime(openTime)},
         {QStringLiteral("ComName"), identity.computerName.left(30)},
         {QStringLiteral("UserName"), identity.loginName.left(30)},
         {QStringLiteral("OS"), identity.osDescription.left(100)},
         {QStringLiteral("LocalAddress"), identity.localAddress.left(20)},
         {QStringLiteral("ScreenSize"), identity.screenSize.left(20)}});
    // A failed insert stores 0, which CompleteSessionRow rejects.
    PastRecordID = result.ok ? result.lastInsertId.toInt() : 0;
    return PastRecordID;
}

bool TAtenaDB::CompleteSessionRow(int id, const QDateTime &closeTime)
{
    if (id <= 0)
        return false;
    const SqlResult result = m_db.exec(QStringLiteral("UPDATE PastRecord SET CloseTimeStamp = :CloseTimeStamp WHERE ID = :ID"),
                                       {{QStringLiteral("CloseTimeStamp"), isoTime(closeTime)}, {QStringLiteral("ID"), id}});
    // Only an update of exactly one row counts; an unknown id gives false.
    return result.ok && result.rowsAffected == 1;
}

bool TAtenaDB::CompactDBJRO(QString *error)
{
    const bool wasOpen = m_db.isOpen();
    // Closing also releases the shared lock that compaction waits for.
    CloseConnection();
    const bool done = CompactDatabaseFile(DatabaseFilePath(), error) == CompactResult::Done;
    // Reopens only a connection that was open before; a failed reconnect does not change the
    // result.
    if (wasOpen)
        Connect();
    return done;
}
