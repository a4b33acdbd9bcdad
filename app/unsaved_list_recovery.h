#pragma once
// The address list with unsaved edits, kept when the program ends with nobody there to answer
// (the idle shutdown, a logout or kill): it is written to a recovery file in the per-user Json
// folder, and the next start tells the user where it is and offers to open it.

#include "data/record_set.h"

#include <QDateTime>
#include <QString>

class MemTable;

// Json/未保存の宛名データ_yyyyMMdd_hhmmss.json in the per-user folder.
QString RecoveryFilePath(const QDateTime &time);

// Writes every row of the list (filter ignored) in the program's JSON list layout and remembers
// the file for the next start. path receives the file written.
DataResult SaveRecoveryFile(MemTable &list, const QDateTime &time, QString *path = nullptr);

// The recovery file the last run wrote, when it is still there; it is forgotten either way, so
// the next start asks once. Empty when there is none.
QString TakeRecoveryFile();

inline QString RecoveryFileNotice(const QString &path)
{
    return QStringLiteral("前回は長時間操作がなかったため、保存されていない宛名データを次のファイルに保存して終了し"
                          "ました。\r\n%1\r\n開きますか？")
        .arg(path);
}
