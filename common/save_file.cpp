#include "common/save_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace {

// Error numbers a write can end with, in the order their texts are compared.
constexpr int KnownWriteErrors[] = {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, EIO, ENOENT, ENAMETOOLONG};

// QFileDevice keeps only the text of the system error; the error number is found again from it.
int errorNumberOf(const QString &errorString)
{
    for (int code : KnownWriteErrors) {
        if (errorString == qt_error_string(code))
            return code;
    }
    return 0;
}

SaveResult failure(const QString &path, const QString &cause, bool targetExisted)
{
    SaveResult result;
    result.ok = false;
    result.cause = cause;
    result.message = QStringLiteral("%1 に書き込めません（%2）。").arg(path, cause);
    if (targetExisted)
        result.message += QStringLiteral("元のファイルはそのまま残っています。");
    return result;
}

// The text Qt kept is preferred: errno may have changed since the call that failed.
QString causeOf(int errorNumber, const QString &errorString)
{
    int code = errorNumberOf(errorString);
    if (code == 0)
        code = errorNumber;
    if (code != 0)
        return WriteErrorCause(code);
    return errorString.isEmpty() ? QStringLiteral("書き込みエラー") : errorString;
}

} // namespace

QString WriteErrorCause(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("ディスクの空きが足りません");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の制限を超えています");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます");
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込みの権限がありません");
    case EROFS:
        return QStringLiteral("読み取り専用の場所です");
    case EIO:
        return QStringLiteral("ディスクの入出力エラーです");
    case ENOENT:
        return QStringLiteral("フォルダーがありません");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます");
    default:
        return qt_error_string(errorNumber);
    }
}

QString WriteErrorCauseOf(const QFileDevice &device)
{
    return causeOf(0, device.errorString());
}

SaveResult SaveFileOpenFailure(QSaveFile &file)
{
    return failure(file.fileName(), causeOf(0, file.errorString()), QFileInfo::exists(file.fileName()));
}

SaveResult CommitSaveFile(QSaveFile &file)
{
    const QString path = file.fileName();
    const bool existed = QFileInfo::exists(path);
    if (!file.isOpen())
        return failure(path, causeOf(0, file.errorString()), existed);
    // QSaveFile::commit() flushes its buffer but looks only at the errors of earlier writes, so a
    // failing last flush (a full disk under a small file) would still replace the file.
    int errorNumber = 0;
    QString errorString;
    bool written = file.error() == QFileDevice::NoError;
    if (written) {
        errno = 0;
        written = file.flush();
        errorNumber = written ? 0 : errno;
    }
    if (!written) {
        errorString = file.errorString();
    } else if (::fsync(file.handle()) != 0) {
        errorNumber = errno;
        written = false;
    }
    if (!written) {
        const QString cause = causeOf(errorNumber, errorString);
        file.cancelWriting();
        file.commit(); // closes and removes the copy; the target is not touched
        return failure(path, cause, existed);
    }
    if (!file.commit())
        return failure(path, causeOf(0, file.errorString()), existed);
    return {};
}

SaveResult SaveFileBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return SaveFileOpenFailure(file);
    file.write(bytes); // a failed write is kept in file.error(), which the commit checks first
    return CommitSaveFile(file);
}

QString UnsavedAtEndText(const QStringList &failures)
{
    return QStringLiteral("終了時に保存できなかったファイルがあります。\r\n") + failures.join(QStringLiteral("\r\n"));
}
