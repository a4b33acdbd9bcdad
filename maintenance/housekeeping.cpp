/*
 * Finds and removes what the clean-up window offers: old files in a per-user folder, old history
 * rows, styles and sender blocks unused since a cut-off, and sessions opened before a cut-off.
 * CollectUnusedItems builds the list that DeleteItems takes. Every statement goes through the
 * Database passed in, and DeleteItems starts a transaction of its own only when none is open.
 */
#include "maintenance/housekeeping.h"

#include "data/database.h"

#include <QDir>
#include <QFileInfo>

QDateTime DefaultCleanUpCutoff(const QDateTime &now)
{
    return now.addMonths(-24);
}

QList<OldUserFile> ListOldFiles(const QString &folder, const QDateTime &cutoff)
{
    QList<OldUserFile> files;
    // Hidden and system files are listed too, in name order; QDir::Files leaves folders out.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified() < cutoff)
            files.append({entry.fileName(), entry.lastModified()});
    }
    return files;
}

void DeleteOldHistoryRows(Database &db, const QDateTime &cutoff)
{
    db.exec(QStringLiteral("Delete From UsedFileList\r\nwhere TouchTime < :D"), {{QStringLiteral("D"), cutoff}});
    db.exec(QStringLiteral("Delete From PrintUserStyle\r\nwhere PrintTime < :D"), {{QStringLiteral("D"), cutoff}});
}

QList<UnusedItem> CollectUnusedItems(Database &db, CleanUpKind kind, const QDateTime &cutoff, const QDateTime &now)
{
    const bool style = kind == CleanUpKind::Style;
    const QString table = style ? QStringLiteral("EnvelopeStyle") : QStringLiteral("Signature");
    // Rows without a RegisteredDate are stamped first, so the select below, which needs a date
    // before the cut-off, passes them over this time.
    db.exec(QStringLiteral("UPDATE %1 SET RegisteredDate = :Now WHERE RegisteredDate Is Null").arg(table),
        {{QStringLiteral("Now"), now}});
    // "Admin" is compared with its letter case; a style printed since the cut-off is in use
    // by someone even when its last-use columns were cleared.
    const QString printedSince = style
        ? QStringLiteral(" AND NOT EXISTS (SELECT ID FROM PrintUserStyle WHERE PrintTime >= :D"
                         " AND (PrintEnvID = EnvelopeStyle.ID OR PrintLabelID = EnvelopeStyle.ID))")
        : QString();
    QSqlQuery query
        = db.select(QStringLiteral("SELECT ID, %1, UserName FROM %2"
                                   " WHERE RegisteredDate < :D"
                                   " AND (LastUseDateTime Is Null OR LastUseDateTime < :D)"
                                   " AND (UserName Is Null OR UserName <> 'Admin')%3"
                                   " ORDER BY ID")
                        .arg(style ? QStringLiteral("EnvelopeName") : QStringLiteral("Title"), table, printedSince),
            {{QStringLiteral("D"), cutoff}});
    QList<UnusedItem> items;
    while (query.next())
        items.append({kind, query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return items;
}

bool DeleteItems(Database &db, const QList<UnusedItem> &items, QString *error)
{
    if (items.isEmpty())
        return true;
    // When the caller already has a transaction open, the deletes join it and commit or rollback
    // is left to the caller; otherwise one is started and finished here.
    const bool own = !db.inTransaction();
    if (own && !db.transaction()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    bool ok = true;
    for (const UnusedItem &item : items) {
        const QVariantMap id {{QStringLiteral("ID"), item.id}};
        SqlResult result;
        if (item.kind == CleanUpKind::Style) {
            // A style's font rows go first, then the style itself. The first failing statement
            // stops the loop, and its error is the one reported.
            result = db.exec(QStringLiteral("DELETE FROM EnvFont WHERE EnvID = :ID"), id);
            if (result)
                result = db.exec(QStringLiteral("DELETE FROM EnvelopeStyle WHERE ID = :ID"), id);
        } else {
            result = db.exec(QStringLiteral("DELETE FROM Signature WHERE ID = :ID"), id);
        }
        if (!result) {
            if (error)
                *error = result.error;
            ok = false;
            break;
        }
    }
    if (own) {
        if (ok && !db.commit()) {
            if (error)
                *error = db.lastError();
            ok = false;
        }
        if (!ok)
            db.rollback();
    }
    return ok;
}

int DeleteSessionsBefore(Database &db, const QDateTime &cutoff)
{
    const SqlResult result = db.exec(
        QStringLiteral("Delete From PastRecord\r\nWhere OpenTimeStamp < :T"), {{QStringLiteral("T"), cutoff}});
    // -1 tells a failed statement apart from a successful one that deleted nothing, which gives 0.
    return result ? result.rowsAffected : -1;
}
