#pragma once
// The clean-up of old per-user files, old history rows and unused styles and sender blocks,
// and the pruning of the session list.

#include <QDateTime>
#include <QList>
#include <QString>

class Database;

// The cut-off the clean-up window proposes: 24 months before now.
QDateTime DefaultCleanUpCutoff(const QDateTime &now = QDateTime::currentDateTime());

struct OldUserFile
{
    QString name; // file name inside the folder
    QDateTime lastWrite;
};
// The files lying directly in folder (no subfolders) last written before cutoff.
QList<OldUserFile> ListOldFiles(const QString &folder, const QDateTime &cutoff);

// Removes the used-file and print history rows older than cutoff; errors are ignored.
void DeleteOldHistoryRows(Database &db, const QDateTime &cutoff);

enum class CleanUpKind { Style, Signature };

struct UnusedItem
{
    CleanUpKind kind = CleanUpKind::Style;
    int id = 0;
    QString title; // EnvelopeName or Title
    QString userName; // creator; empty for a shared row
};

// Styles or sender blocks not used before cutoff: registered before it, last used before it
// (never used counts as before), not printed since, and not created by "Admin". A row without
// RegisteredDate gets now as its registration date and is not listed: it becomes eligible
// only once that date is old enough.
QList<UnusedItem> CollectUnusedItems(Database &db, CleanUpKind kind, const QDateTime &cutoff, const QDateTime &now);

// The user's own rows may go without a question; other users' rows and shared ones only after
// the user confirmed the list of them.
inline bool IsOwnItem(const UnusedItem &item, const QString &loginName)
{
    return !loginName.isEmpty() && item.userName == loginName;
}

// Deletes the items (a style with its font row) in one transaction; false changes nothing.
bool DeleteItems(Database &db, const QList<UnusedItem> &items, QString *error = nullptr);

// The statements of the session list.
inline const QString AllSessionsSql = QStringLiteral("Select * From PastRecord Order by ID DESC");
inline const QString RunningSessionsSql
    = QStringLiteral("Select * From PastRecord Where CloseTimeStamp is null Order By ID DESC");
inline const QString SessionListClosedSql = QStringLiteral("Select * From PastRecord");

// Deletes the sessions opened before cutoff inside the open transaction of db; returns the
// number of rows deleted, or -1 on failure.
int DeleteSessionsBefore(Database &db, const QDateTime &cutoff);
