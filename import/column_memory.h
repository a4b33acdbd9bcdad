#pragma once
// The column assignment a user confirmed for an address file, remembered per user in the ini
// section "列項目の記憶" and offered when the same file is read into the import window again.
// Keys are the SHA-1 of the file's full path (a path may hold characters an ini key cannot),
// values "first row;box,box,…;place,place,…" with the box items as their codes (-1 empty) and
// each column's place in its field's join; entries written before places were kept have no third
// part and read with none.

#include "import/address_import.h"

#include <QList>
#include <QString>

#include <optional>

class IniFile;

inline const QString ColumnMemorySection = QStringLiteral("列項目の記憶");

struct RememberedColumns
{
    QList<ColumnItem> boxes; // one per column box, from "A"
    int dataStartRow = 1; // 0: the first row is data, 1: it is a header
    QList<int> places; // one per column box, or empty: the join order of AssignColumns
    bool operator==(const RememberedColumns &) const = default;
};

// What was remembered for the file; nothing when the file is unknown or its entry is unreadable.
std::optional<RememberedColumns> RememberedColumnsOf(const IniFile &ini, const QString &file);
// Remembers the assignment for the file, replacing an earlier one. False when the ini file
// could not be written.
bool RememberColumns(IniFile &ini, const QString &file, const RememberedColumns &columns);
