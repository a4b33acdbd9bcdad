#include "import/column_memory.h"

#include "common/ini_file.h"

#include <QCryptographicHash>

namespace {

QString keyOf(const QString &file)
{
    return QString::fromLatin1(QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

std::optional<RememberedColumns> RememberedColumnsOf(const IniFile &ini, const QString &file)
{
    if (file.isEmpty())
        return std::nullopt;
    const QString value = ini.readString(ColumnMemorySection, keyOf(file));
    const QStringList parts = value.split(u';');
    if (parts.size() != 2)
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
    return columns;
}

bool RememberColumns(IniFile &ini, const QString &file, const RememberedColumns &columns)
{
    if (file.isEmpty())
        return false;
    QStringList boxes;
    for (qsizetype i = 0; i < std::min<qsizetype>(columns.boxes.size(), ColumnBoxCount); ++i)
        boxes.append(QString::number(int(columns.boxes.at(i))));
    return ini.writeString(
        ColumnMemorySection, keyOf(file), QString::number(columns.dataStartRow == 0 ? 0 : 1) + u';' + boxes.join(u','));
}
