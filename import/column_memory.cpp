/*
 * Reads and writes the column assignment remembered for one address file as a single ini value,
 * under a key derived from the file's path. RememberColumns writes the text that
 * RememberedColumnsOf parses back, so the two must keep one format: the first-row flag, the box
 * codes joined by commas and, only when some place is not zero, the places.
 */
#include "import/column_memory.h"

#include "common/ini_file.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

QString keyOf(const QString &file)
{
    // The hex SHA-1 of the path's UTF-8 bytes: 40 characters from 0-9 and a-f, the same for the
    // same path on every run.
    return QString::fromLatin1(QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

std::optional<RememberedColumns> RememberedColumnsOf(const IniFile &ini, const QString &file)
{
    if (file.isEmpty())
        return std::nullopt;
    const QString value = ini.readString(ColumnMemorySection, keyOf(file));
    const QStringList parts = value.split(u';');
    // Two parts form an entry without places and three form one with them; any other count makes
    // the whole entry unreadable.
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    RememberedColumns columns;
    bool ok = false;
    columns.dataStartRow = parts.at(0).toInt(&ok);
    if (!ok || (columns.dataStartRow != 0 && columns.dataStartRow != 1))
        return std::nullopt;
    const QStringList boxes = parts.at(1).split(u',');
    if (boxes.size() > ColumnBoxCount)
        return std::nullopt;
    for (const QString &box : boxes) {
        const int code = box.toInt(&ok);
        if (!ok || code < int(ColumnItem::None) || code >= ColumnItemCount)
            return std::nullopt;
        columns.boxes.append(ColumnItem(code));
    }
    // An empty third part reads as no places, like a two-part entry; otherwise there must be
    // exactly one place per box, or the entry is refused.
    if (parts.size() == 3 && !parts.at(2).isEmpty()) {
        const QStringList places = parts.at(2).split(u',');
        if (places.size() != columns.boxes.size())
            return std::nullopt;
        for (const QString &place : places) {
            const int value = place.toInt(&ok);
            if (!ok || value < 0)
                return std::nullopt;
            columns.places.append(value);
        }
    }
    return columns;
}

bool RememberColumns(IniFile &ini, const QString &file, const RememberedColumns &columns)
{
    if (file.isEmpty())
        return false;
    QStringList boxes;
    // At most ColumnBoxCount boxes are written, so a longer list is cut to what the reader
    // accepts.
    for (qsizetype i = 0; i < std::min<qsizetype>(columns.boxes.size(), ColumnBoxCount); ++i)
        boxes.append(QString::number(int(columns.boxes.at(i))));
    QString value = QString::number(columns.dataStartRow == 0 ? 0 : 1) + u';' + boxes.join(u',');
    // Places are written only when there is one per written box and at least one is not zero.
    // Example: places [0, 0] write no third part, which reads back as empty places.
    if (columns.places.size() == boxes.size()
        && std::any_of(columns.places.cbegin(), columns.places.cend(), [](int place) { return place != 0; })) {
        QStringList places;
        for (qsizetype i = 0; i < boxes.size(); ++i)
            places.append(QString::number(columns.places.at(i)));
        value += u';' + places.join(u',');
    }
    return ini.writeString(ColumnMemorySection, keyOf(file), value);
}
