/*
 * Keeps an unsaved address list in a file named after a time. The file path is stored under
 * MainForm/RecoveryFile in the ini file. SaveRecoveryFile writes the list and then records its
 * path. TakeRecoveryFile reads the path, clears the entry and returns the path only when the file
 * still exists.
 */
#include "app/unsaved_list_recovery.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "data/mem_table.h"

#include <QFileInfo>

namespace {

const QString RecoverySection = QStringLiteral("MainForm");
const QString RecoveryKey = QStringLiteral("RecoveryFile");

} // namespace

QString RecoveryFilePath(const QDateTime &time)
{
    // The name resolves to the second, so two saves within the same second use the same file.
    return UserJsonPath(QStringLiteral("未保存の宛名データ_") + time.toString(QStringLiteral("yyyyMMdd_hhmmss"))
        + QStringLiteral(".json"));
}

DataResult SaveRecoveryFile(MemTable &list, const QDateTime &time, QString *path)
{
    const QString file = RecoveryFilePath(time);
    // The ini entry is written only after the list was saved, so a failed save never points the
    // next start at a file that was not written.
    if (const DataResult saved = list.save(file); !saved)
        return saved;
    IniFile(IniFilePath()).writeString(RecoverySection, RecoveryKey, file);
    if (path)
        *path = file;
    return DataResult::success();
}

QString TakeRecoveryFile()
{
    IniFile ini(IniFilePath());
    const QString file = ini.readString(RecoverySection, RecoveryKey);
    if (file.isEmpty())
        return {};
    // The entry is cleared before the file is checked, so a file that has vanished is forgotten as
    // well.
    ini.writeString(RecoverySection, RecoveryKey, QString());
    return QFileInfo(file).isFile() ? file : QString();
}
