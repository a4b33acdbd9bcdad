#pragma once
// The database schema, the files that ship with the program (statement files for SqlDir, the
// sender-block template, help pages) and the statement texts of the named datasets.

#include "data/access_sql.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// Creates every table with its reference rows and the starter styles in the open, empty
// database, in one transaction. The version row is left to the start-up.
bool CreateDatabaseFromSchema(Database &db, QString *error = nullptr);
// The schema script (one description for both engines) in the words of the engine: on
// PostgreSQL counters become identity columns, date-times timestamp, yes/no columns boolean.
QString SchemaScriptFor(SqlDialect dialect);

// The spelling of a table's or column's name in the schema ("postbarcodetop" →
// "PostBarCodeTop"); PostgreSQL returns every name in lower case. Empty for a name the schema
// does not have.
QString SchemaNameSpelling(const QString &name);

// Files of SqlDir that ship with the program.
inline const QString StyleCopySqlFileName = QStringLiteral("封筒コピーして新規登録.SQL");
inline const QString FontCopySqlFileName = QStringLiteral("封筒フォントコピーして新規登録2.sql");
inline const QString OrphanFontDeleteSqlFileName = QStringLiteral("対になるスタイルのないFont削除.sql");
inline const QString SignatureCopySqlFileName = QStringLiteral("署名コピーして新規登録.SQL");
// The template of a new sender block, Qt rich text; older installations hold it as RTF.
inline const QString NewSignatureTemplateFileName = QStringLiteral("New署名.html");
inline const QString NewSignatureRtfFileName = QStringLiteral("New署名.rtf");

QStringList ShippedSqlFileNames();
// The shipped content of a file of ShippedSqlFileNames() or ShippedHelpFileNames(); empty for
// any other name.
QByteArray ShippedFileContent(const QString &fileName);
// Writes every shipped file that SqlDir lacks. A file counts as present when a file of that
// name exists in any letter case (readers match names without regard to case), and a present
// file is never replaced. Creates sqlDir when it is missing.
bool WriteShippedSqlFiles(const QString &sqlDir, QString *error = nullptr);

// The help template ("Helpテンプレート.html") and the help pages that ship for some windows.
inline const QString HelpTemplateFileName = QStringLiteral("Helpテンプレート.html");
QStringList ShippedHelpFileNames();
bool WriteShippedHelpFiles(const QString &helpDir, QString *error = nullptr);

// Saves a statement text to dir: UTF-8, every line ending in "\r\n". An existing file whose
// name differs only in letter case is the one replaced, so readers never see two versions.
bool WriteSqlTextFile(const QString &dir, const QString &fileName, const QString &text, QString *error = nullptr);

// The three style lists that the upgrade saves to SqlDir with the login name built in.
enum class StyleListKind { AllStyles, Labels, Envelopes };
QString StyleListFileName(StyleListKind kind);
// The list statement, lines joined with "\r\n". The login name is the parameter :UserName, in
// the statement and in its file alike; whoever runs it binds ListStatementParams().
QString StyleListStatement(StyleListKind kind);
// The sender-block list of the upgrade: own, shared and public blocks, newest first.
QString SignatureListStatement();
// The values the list statements are run with: the login name of this run.
QVariantMap ListStatementParams();

// The font-copy statement of UpdateFDQuery (parameters :NewEnvID and :ID), one item a line,
// lines joined with "\r\n". The upgrade saves it as FontCopySqlFileName.
QString FontCopyStatementText();

// Design-time statements of the named datasets, lines joined with "\r\n".
inline const QString EnvelopeStyleQSql = QStringLiteral("SELECT *\r\nFROM EnvelopeStyle");
inline const QString EnvFontQSql = QStringLiteral("Select *\r\nFrom EnvFont\r\nWhere EnvID = :ID\r\nOrder by EnvID");
inline const QString EnvelopeSizeQSql = QStringLiteral("Select *\r\nFrom EnvSize\r\nOrder by EnveShu");
inline const QString SignatureQSql = QStringLiteral("Select *\r\nfrom Signature\r\nOrder by  RegisteredDate DESC");
inline const QString SignPenStyleQSql = QStringLiteral("SELECT S1 as  線種名,\r\n"
                                                       "       NI1 as 線種\r\n"
                                                       "FROM ConstDef\r\n"
                                                       "WHERE (Class1 = '署名フレーム') AND (Class2 = 'PenStyle')");
inline const QString VersionQSql = QStringLiteral("SELECT  S1 as Version,\r\n"
                                                  "              DT as ExeDateTime \r\n"
                                                  "FROM ConstDef \r\n"
                                                  "WHERE ConstDef.Class1 = 'バージョン' ");
inline const QString PrintUserStyleQSql = QStringLiteral("Select *\r\nFrom PrintUserStyle\r\nOrder by PrintTime DESC");
inline const QString PastRecordQSql = QStringLiteral("Select * From PastRecord\r\nOrder By ID DESC");
inline const QString PostZipCodeQSql = QStringLiteral("Select *\r\nFrom PostZipCode\r\nOrder By ZipCode");
inline const QString JigyosyoZipCodeQSql = QStringLiteral("Select *\r\nFrom JigyosyoZipCode\r\nOrder By ZipCode");
inline const QString SelectJigyosyoZipCodeQSql = QStringLiteral("Select ZipCode from JigyosyoZipCode");
