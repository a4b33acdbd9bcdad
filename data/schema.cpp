/*
 * Builds a new database from the schema script in the resources, copies shipped resource files
 * into the statement and help folders, and produces the statement texts that the upgrade saves.
 * Two lists, each built on first use, pair every shipped file name with its resource path. The
 * copying, the content lookup and the name lists all read those same two lists. Each statement
 * builder joins its lines with \r\n and adds no final line end, while WriteSqlTextFile ends every
 * line.
 */
#include "data/schema.h"

#include "common/platform.h"
#include "common/shell.h"

#include "data/database.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Pairs the file name written to disk with the resource path its content is read from.
struct ShippedFile
{
    QString name;
    QString resource;
};

const QList<ShippedFile> &sqlDirFiles()
{
    // Built once on first call: four statement files from the resource folder sql and the
    // sender-block template from templates.
    static const QList<ShippedFile> files = {
        {StyleCopySqlFileName, QStringLiteral(":/sql/") + StyleCopySqlFileName},
        {FontCopySqlFileName, QStringLiteral(":/sql/") + FontCopySqlFileName},
        {OrphanFontDeleteSqlFileName, QStringLiteral(":/sql/") + OrphanFontDeleteSqlFileName},
        {SignatureCopySqlFileName, QStringLiteral(":/sql/") + SignatureCopySqlFileName},
        {NewSignatureTemplateFileName, QStringLiteral(":/templates/") + NewSignatureTemplateFileName},
    };
    return files;
}

const QList<ShippedFile> &helpFiles()
{
    // Filled from a listing of the resource folder at the first call and then kept: every plain
    // file of templates/Help, sorted by name.
    static const QList<ShippedFile> files = [] {
        QList<ShippedFile> list;
        const QDir dir(QStringLiteral(":/templates/Help"));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            list.append({name, dir.filePath(name)});
        return list;
    }();
    return files;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A resource that cannot be opened and an empty one both give an empty array, and callers treat
// empty as missing.
QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &content, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed or
    // short write (compared with the content size) therefore leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool writeMissing(const QString &dir, const QList<ShippedFile> &files, QString *error)
{
    // mkpath also succeeds when the folder exists. Files are written in list order, and the first
    // failure stops the loop; files already written stay.
    if (!QDir().mkpath(dir)) {
        setError(error, QStringLiteral("cannot create folder %1").arg(dir));
        return false;
    }
    for (const ShippedFile &file : files) {
        // A file of that name in any letter case counts as present and is left untouched, so a
        // changed copy survives later starts.
        if (!FindFileNoCase(dir, file.name).isEmpty())
            continue;
        const QByteArray content = readResource(file.resource);
        if (content.isEmpty()) {
            setError(error, QStringLiteral("missing resource %1").arg(file.resource));
            return false;
        }
        if (!writeFile(QDir(dir).filePath(file.name), content, error))
            return false;
    }
    return true;
}

QString joinLines(const QStringList &lines)
{
    // No line end follows the last line: {"a", "b"} gives "a\r\nb".
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

// The script runs in one transaction, so a failing statement rolls everything back and no
// half-built schema remains.
bool CreateDatabaseFromSchema(Database &db, QString *error)
{
    if (!db.isOpen()) {
        setError(error, QStringLiteral("database not open"));
        return false;
    }
    const QByteArray script = readResource(QStringLiteral(":/schema.sql"));
    if (script.isEmpty()) {
        setError(error, QStringLiteral("missing resource :/schema.sql"));
        return false;
    }
    if (!db.transaction()) {
        setError(error, QStringLiteral("cannot start a transaction: %1").arg(db.lastError()));
        return false;
    }
    const SqlResult result = db.execScript(QString::fromUtf8(script));
    if (!result) {
        db.rollback();
        setError(error, result.error);
        return false;
    }
    // The rollback after a failed commit keeps the connection from staying inside the open
    // transaction.
    if (!db.commit()) {
        db.rollback();
        setError(error, QStringLiteral("cannot commit the schema"));
        return false;
    }
    return true;
}

QStringList ShippedSqlFileNames()
{
    QStringList names;
    for (const ShippedFile &file : sqlDirFiles())
        names.append(file.name);
    return names;
}

QStringList ShippedHelpFileNames()
{
    QStringList names;
    for (const ShippedFile &file : helpFiles())
        names.append(file.name);
    return names;
}

QByteArray ShippedFileContent(const QString &fileName)
{
    // Searches the statement files first, then the help pages; names must match exactly, letter
    // case included, and the first match wins.
    for (const auto *files : {&sqlDirFiles(), &helpFiles()}) {
        for (const ShippedFile &file : *files) {
            if (file.name == fileName)
                return readResource(file.resource);
        }
    }
    return {};
}

bool WriteShippedSqlFiles(const QString &sqlDir, QString *error)
{
    return writeMissing(sqlDir, sqlDirFiles(), error);
}

bool WriteShippedHelpFiles(const QString &helpDir, QString *error)
{
    return writeMissing(helpDir, helpFiles(), error);
}

bool WriteSqlTextFile(const QString &dir, const QString &fileName, const QString &text, QString *error)
{
    // FindFileNoCase gives an empty path when no file matches; only then is fileName joined to dir
    // as given.
    QString path = FindFileNoCase(dir, fileName);
    if (path.isEmpty())
        path = QDir(dir).filePath(fileName);
    QString normalised = text;
    // Line ends become \n first so split sees one separator; a lone \r stays as text. Each piece
    // then gets \r\n, the last one too, so "a\nb" becomes "a\r\nb\r\n". Text that already ends in
    // a line end gains an empty line: "a\n" gives "a\r\n\r\n".
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(u'\n');
    QString content;
    for (const QString &line : lines)
        content += line + QStringLiteral("\r\n");
    return writeFile(path, content.toUtf8(), error);
}

QString StyleListFileName(StyleListKind kind)
{
    // A value outside the three kinds falls through the switch and gives an empty name.
    switch (kind) {
    case StyleListKind::AllStyles:
        return QStringLiteral("全スタイルリスト.sql");
    case StyleListKind::Labels:
        return QStringLiteral("ラベルリスト.Sql");
    case StyleListKind::Envelopes:
        return QStringLiteral("封筒リスト.Sql");
    }
    return {};
}

QString StyleListStatement(StyleListKind kind)
{
    const QString select = QStringLiteral("SELECT * FROM EnvelopeStyle");
    // All three lists show rows of the login user, rows without an owner and rows not marked
    // private. Labels keeps rows with more than one column or row, Envelopes rows with exactly one
    // in either; both wrap the owner test in parentheses so that the added AND covers all three
    // cases. AllStyles sorts by ColCount * RowCount first, the others by size first.
    switch (kind) {
    case StyleListKind::AllStyles:
        return joinLines({select, QStringLiteral("WHERE (UserName = :UserName)"),
            QStringLiteral("or (UserName is Null) or (Private = False)"),
            QStringLiteral("ORDER BY (ColCount * RowCount), (EnveloHeight+EnveloWidth), EnveloWidth, ID")});
    case StyleListKind::Labels:
        return joinLines({select, QStringLiteral("WHERE ((UserName = :UserName)"),
            QStringLiteral("or (UserName is Null) or (Private = False))"),
            QStringLiteral("and ((ColCount > 1) or (RowCount  > 1))"),
            QStringLiteral("ORDER BY (EnveloHeight+EnveloWidth), (ColCount * RowCount), EnveloWidth, ID")});
    case StyleListKind::Envelopes:
        return joinLines({select, QStringLiteral("WHERE ((UserName = :UserName)"),
            QStringLiteral("or (UserName is Null) or (Private = False))"),
            QStringLiteral("and ((ColCount = 1) or (RowCount  = 1))"),
            QStringLiteral("ORDER BY (EnveloHeight+EnveloWidth), EnveloWidth, ID")});
    }
    return {};
}

QString SignatureListStatement()
{
    return joinLines({QStringLiteral("SELECT * FROM Signature"), QStringLiteral("WHERE (UserName = :UserName)"),
        QStringLiteral("or (UserName is Null) or (Private = False)"), QStringLiteral("Order by  RegisteredDate DESC")});
}

QVariantMap ListStatementParams()
{
    // :UserName is bound to the login name at the time of the call.
    return {{QStringLiteral("UserName"), GetLoginUserName()}};
}

QString FontCopyStatementText()
{
    // Gives 29 columns: four for PostCode, which has no _Orientation, then five suffixes for each
    // of five items. The INSERT and SELECT parts below both walk this one list, so their columns
    // stay in the same order.
    QStringList columns = {QStringLiteral("PostCode_Name"), QStringLiteral("PostCode_Size"),
        QStringLiteral("PostCode_Style"), QStringLiteral("PostCode_Color")};
    for (const char *item : {"Add1", "Add2", "Name1", "Name2", "Custcode"}) {
        for (const char *suffix : {"_Name", "_Size", "_Orientation", "_Style", "_Color"})
            columns.append(QString::fromLatin1(item) + QLatin1String(suffix));
    }
    const QString indent = QStringLiteral("\t\t");
    QStringList lines = {QStringLiteral("INSERT INTO EnvFont ( "), indent + QStringLiteral("EnvID, ")};
    // Every column except the last ends in ", ". The last closes the INSERT list with " )", and
    // its SELECT twin ends in a space before FROM. With the fixed lines this makes 64 lines in
    // all.
    for (qsizetype i = 0; i < columns.size(); ++i)
        lines.append(indent + columns[i] + (i + 1 < columns.size() ? QStringLiteral(", ") : QStringLiteral(" )")));
    lines.append(QStringLiteral("SELECT "));
    lines.append(indent + QStringLiteral(":NewEnvID, "));
    for (qsizetype i = 0; i < columns.size(); ++i)
        lines.append(indent + columns[i] + (i + 1 < columns.size() ? QStringLiteral(", ") : QStringLiteral(" ")));
    lines.append(QStringLiteral("FROM EnvFont"));
    lines.append(QStringLiteral("Where ID = :ID"));
    return joinLines(lines);
}
