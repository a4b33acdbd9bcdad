#pragma once
// Compaction of the closed database file: a compact copy is written beside it, checked, and
// then renamed over the original in one step, so the original is never lost.

#include <QString>

enum class CompactResult { Done, InUse, Failed };

// Skipped (InUse) when another copy of the program holds the file's lock.
CompactResult CompactDatabaseFile(const QString &databasePath, QString *error = nullptr);

class Database;

// On a PostgreSQL server the server keeps its files: the program's tables get VACUUM (ANALYZE),
// skipped (InUse) while another session of the program (by its application_name) is connected
// to the same database.
CompactResult CompactServerDatabase(Database &db, QString *error = nullptr);
