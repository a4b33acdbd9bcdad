#pragma once
// Gives the program's Access (Jet) SQL statements the same effect in SQLite and PostgreSQL.
//
// What changes on the way:
// - Delete * From T → DELETE FROM T; SELECT … INTO New FROM … → CREATE TABLE New AS SELECT … FROM …
// - ALTER TABLE T ADD a Byte, b Char(20) / DROP a, b → one ALTER TABLE statement per column
// - Jet column types (TEXT(n), YESNO, Byte, Char(n), COUNTER, LONG, SINGLE, DOUBLE, DATETIME,
//   MEMO, LONGBINARY …) → engine types that keep the declared width; yes/no columns are never
//   null and default to False, as in Jet; a counter is the table's auto-numbered key
// - True/False, CDate('…') and #…# literals, Now(), Date(), & concatenation (Null counts as empty text)
// - [bracketed] names → "double-quoted" names; "double-quoted" texts → 'single-quoted' texts
// Text literals and :Named parameters pass unchanged. In PostgreSQL names are case-insensitive
// as in Access: unquoted names fold to lower case there, so bracketed names are lower-cased too.

#include <QDateTime>
#include <QString>
#include <QStringList>

enum class SqlDialect { Sqlite, Postgres };

// One Access statement becomes one or more statements of the engine (a multi-column
// ALTER TABLE becomes one statement per column). A trailing ";" is dropped; an empty
// statement gives an empty list.
QStringList TranslateAccessSql(const QString &accessSql, SqlDialect dialect);

// The named parameters (":Name") of a statement in engine SQL, without the colon, in the order
// of their first appearance. Text in literals, quoted names and comments is skipped.
QStringList SqlParameterNames(const QString &sql);

// Splits a script of engine SQL at the ";" that end its statements (not those in literals,
// comments or trigger bodies). Pieces that hold nothing but blanks and comments are dropped.
QStringList SplitSqlScript(const QString &script);

// Date-times are stored as text that sorts and compares in time order: "yyyy-MM-dd HH:mm:ss.zzz".
QString StoredDateTimeText(const QDateTime &dateTime);
// The stored text of what CDate makes of a text ("2024-03-05 14:07:09", "2024/3/5",
// "2024-03-05T14:07", "14:07:09" on 1899-12-30), or a null string when the text is no date-time.
QString AccessDateTextToStored(const QString &text);
// The stored text of a date-time given as a number of days since 1899-12-30.
QString AccessDateNumberToStored(double days);
