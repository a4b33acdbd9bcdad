#include "datamodule/atena_db.h"

#include "barcode/address_record.h"
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "common/text_functions.h"
#include "data/compaction.h"
#include "data/schema.h"
#include "datamodule/memory_tables.h"
#include "postal/zip_table_refresh.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString VersionClass = QStringLiteral("バージョン");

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
    UpdateFDQueryText = FontCopyStatementText();
    createDatasets();
    createMemoryTables();
    installCalculationRules();
}

void TAtenaDB::installCalculationRules()
{
    auto rule = [this](AddressTable table) {
        return [this, table](RecordRef &row) {
            AddressRecord record;
            record.PostCode = row.value(QStringLiteral("PostCode")).toString();
            record.Add1 = row.value(QStringLiteral("Add1")).toString();
            record.Add2 = row.value(QStringLiteral("Add2")).toString();
            CalcAddressDerivedFields(record, table, m_builder, m_offices);
            row.setValue(QStringLiteral("PostBarCode3"), record.PostBarCode3);
            if (table == AddressTable::CustDataMT)
                row.setValue(QStringLiteral("PostBarCode2"), record.PostBarCode2);
        };
    };
    CustDataMT->setCalculationRule(rule(AddressTable::CustDataMT));
    CustDataPT->setCalculationRule(rule(AddressTable::CustDataPT));
    // The kanji-numeral address lines are shown, not stored.
    CustDataPT->setCalcFields([](RecordRef &row) {
        row.setValue(QStringLiteral("Add1Kanji"), DigitsToKanji(row.value(QStringLiteral("Add1")).toString()));
        row.setValue(QStringLiteral("Add2Kanji"), DigitsToKanji(row.value(QStringLiteral("Add2")).toString()));
    });
}

bool TAtenaDB::ReloadZipTables(QString *error)
{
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
    if (!list.isActive() || list.isEditing())
        return;
    // Posting a row runs the calculation rule; rows hidden by the filter are computed too.
    const int current = list.currentRow();
    const bool filtered = list.isFiltered();
    list.beginUpdate();
    if (filtered)
        list.setFiltered(false);
    for (int pos = 0; pos < list.rowCount(); ++pos) {
        if (list.setCurrentRow(pos) && list.edit())
            list.post();
    }
    if (filtered)
        list.setFiltered(true);
    list.setCurrentRow(qMax(0, qMin(current, list.rowCount() - 1)));
    list.endUpdate();
}

void TAtenaDB::createDatasets()
{
    auto make = [this](const QString &name, const QString &sql, const QString &table) {
        auto *dataset = new Dataset(&m_db, this);
        dataset->setObjectName(name);
        dataset->setSql(sql);
        dataset->setTable(table);
        return dataset;
    };
    EnvelopeStyleQ = make(QStringLiteral("EnvelopeStyleQ"), EnvelopeStyleQSql, QStringLiteral("EnvelopeStyle"));
    EnvFontQ = make(QStringLiteral("EnvFontQ"), EnvFontQSql, QStringLiteral("EnvFont"));
    EnvFontQ->setMasterLink(EnvelopeStyleQ, QStringLiteral("ID"), QStringLiteral("ID"));
    EnvelopeSizeQ = make(QStringLiteral("EnvelopeSizeQ"), EnvelopeSizeQSql, QString());
    SignatureQ = make(QStringLiteral("SignatureQ"), SignatureQSql, QStringLiteral("Signature"));
    SignPenStyleQ = make(QStringLiteral("SignPenStyleQ"), SignPenStyleQSql, QString());
    VersionQ = make(QStringLiteral("VersionQ"), VersionQSql, QString());
    PrintUserStyleQ = make(QStringLiteral("PrintUserStyleQ"), PrintUserStyleQSql, QStringLiteral("PrintUserStyle"));
    PastRecordQ = make(QStringLiteral("PastRecordQ"), PastRecordQSql, QStringLiteral("PastRecord"));
    PostZipCodeQ = make(QStringLiteral("PostZipCodeQ"), PostZipCodeQSql, QString());
    JigyosyoZipCodeQ = make(QStringLiteral("JigyosyoZipCodeQ"), JigyosyoZipCodeQSql, QString());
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
        entry.table->open();
        const QString path = UserJsonPath(entry.file);
        if (QFileInfo::exists(path) && !entry.table->load(path))
            entry.table->emptyTable(); // an unreadable history starts empty
    }
}

bool TAtenaDB::SaveUserHistoryFiles()
{
    const bool history = UsedFileListMemT->save(UserJsonPath(UsedFileListJsonName())).ok();
    const bool options = PrintOptionMemT->save(UserJsonPath(PrintOptionJsonName())).ok();
    return history && options;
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
    if (m_db.isOpen())
        return true;
    // The shared lock tells other copies that this one uses the file (compaction waits for it).
    if (!m_lock.acquire(DatabaseFilePath()))
        return false;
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
    if (!QDir().mkpath(DataBaseDir)) {
        *error = QStringLiteral("cannot create %1").arg(DataBaseDir);
        return false;
    }
    if (!m_lock.acquire(DatabaseFilePath())) {
        *error = QStringLiteral("cannot lock %1").arg(DatabaseFilePath());
        return false;
    }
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
    SetDataFolders();
    QString error;
    // Only a missing file is created; an existing file that does not open is never touched.
    const bool connected = QFileInfo::exists(DatabaseFilePath()) ? Connect() : createDatabase(&error);
    if (!connected) {
        AppDialogs().message(MsgKind::Error,
            QStringLiteral("データベースに接続できません！！\r\nプログラムを終了します"), MsgButton::Yes);
        return false;
    }
    QDir().mkpath(SqlDir);
    WriteShippedSqlFiles(SqlDir, &error);
    WriteShippedHelpFiles(AppDir + QStringLiteral("Help/"), &error);

    SetUpZipTablesAtStartUp();
    LoadUserHistoryFiles();
    CustDataPEditHistoryT->open();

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
    VersionQ->close();
    if (VersionQ->open() && VersionQ->recordCount() > 0) {
        const QString version = VersionQ->value(QStringLiteral("Version")).toString();
        VersionQ->close();
        return version;
    }
    VersionQ->close();
    m_db.exec(QStringLiteral("Insert Into ConstDef (Class1) Values ('バージョン')"));
    return QString();
}

bool TAtenaDB::WriteVersionRow(const QString &version, const QDateTime &exeTime)
{
    return m_db
        .exec(QStringLiteral("Update ConstDef Set S1 = :Version, DT = :ExeDateTime Where Class1 = :Class1"),
            {{QStringLiteral("Version"), version}, {QStringLiteral("ExeDateTime"), isoTime(exeTime)},
                {QStringLiteral("Class1"), VersionClass}})
        .ok;
}

bool TAtenaDB::RunUpgrade(QString *error)
{
    const QString user = GetLoginUserName();
    // 1. The style-list files, written before any schema change.
    for (StyleListKind kind : {StyleListKind::AllStyles, StyleListKind::Labels, StyleListKind::Envelopes}) {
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
    const QString addStyleColumns = QStringLiteral("ALTER TABLE EnvFont \r\n"
                                                   "ADD PostCode_Style Byte, PostCode_Color  Char(20), \r\n"
                                                   "    Add1_Style     Byte, Add1_Color      Char(20), \r\n"
                                                   "    Add2_Style     Byte, Add2_Color      Char(20), \r\n"
                                                   "    Name1_Style    Byte, Name1_Color     Char(20), \r\n"
                                                   "    Name2_Style    Byte, Name2_Color     Char(20), \r\n"
                                                   "    Custcode_Style Byte, Custcode_Color  Char(20) ");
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
    const SqlResult result = m_db.exec(
        QStringLiteral("INSERT INTO PastRecord (OpenTimeStamp, ComName, UserName, OS, LocalAddress, ScreenSize) "
                       "VALUES (:OpenTimeStamp, :ComName, :UserName, :OS, :LocalAddress, :ScreenSize)"),
        {{QStringLiteral("OpenTimeStamp"), isoTime(openTime)},
            {QStringLiteral("ComName"), identity.computerName.left(30)},
            {QStringLiteral("UserName"), identity.loginName.left(30)},
            {QStringLiteral("OS"), identity.osDescription.left(100)},
            {QStringLiteral("LocalAddress"), identity.localAddress.left(20)},
            {QStringLiteral("ScreenSize"), identity.screenSize.left(20)}});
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
    return result.ok && result.rowsAffected == 1;
}

bool TAtenaDB::CompactDBJRO(QString *error)
{
    const bool wasOpen = m_db.isOpen();
    CloseConnection();
    const bool done = CompactDatabaseFile(DatabaseFilePath(), error) == CompactResult::Done;
    if (wasOpen)
        Connect();
    return done;
}
