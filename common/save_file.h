#pragma once
// Files the program keeps are replaced only by a copy written whole: every write, the last flush
// of QSaveFile's buffer and the sync to the disk are checked before the copy takes the file's
// name. On any failure the copy is dropped and the earlier file stays as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFileDevice;
class QSaveFile;

struct SaveResult
{
    bool ok = true;
    QString cause; // why the write failed, in Japanese ("ディスクの空きが足りません"); empty when ok
    QString message; // the file, the cause and what was kept, for the user; empty when ok

    explicit operator bool() const { return ok; }
};

// Finishes a save opened by the caller: flushes, checks that flush and every earlier write,
// syncs the handle, then commits; cancels the save on the first failure.
SaveResult CommitSaveFile(QSaveFile &file);
// Opens path through QSaveFile, writes bytes and finishes as CommitSaveFile does.
SaveResult SaveFileBytes(const QString &path, const QByteArray &bytes);
// The failure of a save that could not even start (open failed), in the same words.
SaveResult SaveFileOpenFailure(QSaveFile &file);
// The message of a shutdown that could not save some files: failures are SaveResult messages.
QString UnsavedAtEndText(const QStringList &failures);
// A short Japanese text for a system error number of a failed write.
QString WriteErrorCause(int errorNumber);
// The same for the last error of a device written without QSaveFile (standard output).
QString WriteErrorCauseOf(const QFileDevice &device);
