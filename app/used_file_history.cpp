/*
 * Keeps the history of used address files in the data module's UsedFileListMemT and ties each
 * entry to a JSON snapshot of its address list. The constructor hooks the table: every post renews
 * TouchTime, and every delete first removes the entry's snapshot file and the file's print-option
 * rows. The destructor removes those hooks. Opening a file goes through PrepareOpen, which calls
 * Reconcile and then Reopen to load a snapshot into CustDataMT. After an import, RecordSnapshot
 * writes the snapshot. Edits first make the entry the current row with locateEntry, then change it
 * through storeCurrent, so the post hook always runs.
 */
#include "app/used_file_history.h"

#include "app/address_list.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "print/print_job.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <iconv.h>
#include <sys/stat.h>

namespace {

// Field names of UsedFileListMemT, used both for reading and writing; each must match the table's
// own field name exactly, including the trailing blank of DisplayAbbreviation.
const QString OriginalFileFull = QStringLiteral("OriginalFileFull");
const QString OriginalWriteTime = QStringLiteral("OriginalWriteTime");
const QString JsonFileFull = QStringLiteral("JsonFileFull");
const QString JsonWriteTime = QStringLiteral("JsonWriteTime");
const QString TouchTime = QStringLiteral("TouchTime");
const QString DisplayAbbreviation = QStringLiteral("DisplayAbbreviation "); // the name ends in a blank

// File names on Linux file systems hold at most this many bytes.
constexpr int MaxFileNameBytes = 255;

// An invalid time, such as that of a missing file, is stored as an empty field rather than as an
// invalid date.
QVariant timeValue(const QDateTime &time)
{
    return time.isValid() ? QVariant(time) : QVariant();
}

// An invalid QDateTime for a missing path, so comparisons with a stored write time fail unless
// that field is also empty.
QDateTime lastWriteTime(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

QString extensionOf(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

// Everything after the last "/", or the whole path when there is none, since lastIndexOf gives -1
// and the slice starts at 0.
QString fileNamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The folder without its trailing "/": "/d/list.csv" gives "/d", "/list.csv" gives "", and
// "list.csv" gives "".
QString folderPart(const QString &path)
{
    const int slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// The first n characters, never splitting a surrogate pair.
QString leadingCharacters(const QString &text, int n)
{
    // Each step takes one code point: "𠮷ab" with n = 2 ends at index 3 and gives "𠮷a". A high
    // surrogate at the very end counts alone.
    int end = 0;
    for (int count = 0; count < n && end < text.size(); ++count)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

// Length of a UTF-8 sequence from its first byte: below 0x80 one, below 0xE0 two, below 0xF0
// three, otherwise four.
int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

} // namespace

// Converts UTF-8 to CP932 through iconv in 256-byte chunks, adding the bytes each pass produced.
// When the converter cannot be opened, the UTF-8 length stands in.
int Cp932ByteLength(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return int(utf8.size());
    char *in = utf8.data();
    size_t inLeft = size_t(utf8.size());
    int total = 0;
    char buffer[256];
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        total += int(sizeof buffer - outLeft);
        // A full buffer (E2BIG) already had its bytes counted above, so the next pass starts with
        // an empty buffer.
        if (rc != size_t(-1) || errno == E2BIG)
            continue;
        // A character the code page lacks: shown as a wide character, so two bytes.
        const size_t skip = std::min(inLeft, size_t(utf8SequenceLength(static_cast<unsigned char>(*in))));
        in += skip;
        // The unconvertible sequence is skipped whole, capped at what is left, so a truncated
        // sequence at the end cannot run past the input.
        inLeft -= skip;
        total += 2;
    }
    iconv_close(cd);
    return total;
}

QString DisplayAbbreviationOf(const QString &path)
{
    // "/home/user/documents/addresses/list.csv" is 39 bytes, so it becomes "/home/us" + "....." +
    // "/list.csv", which is "/home/us...../list.csv". A path without "/" gets its whole text
    // appended after the dots.
    if (Cp932ByteLength(path) <= 31)
        return path;
    const int slash = path.lastIndexOf(u'/');
    return leadingCharacters(path, 8) + QStringLiteral(".....") + (slash < 0 ? path : path.mid(slash));
}

QString SnapshotFileName(const QString &originalPath)
{
    QString name = originalPath + QFileInfo(originalPath).completeBaseName();
    // Backslashes are replaced as well, so the result never contains a path separator.
    name.replace(u'/', u'_').replace(u'\\', u'_').replace(u':', u'_');
    const QString extension = QStringLiteral(".Json");
    // The limit is checked in UTF-8 bytes, not characters, because that is how the file system
    // counts.
    if (name.toUtf8().size() + extension.toUtf8().size() <= MaxFileNameBytes)
        return name + extension;
    // Too long for a file name: a hash of the whole name keeps it apart from others, and the
    // tail, which holds the file name, keeps it readable.
    const QString hash
        = QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    // With a 16-character hash, one "_" and ".Json", the tail may use 255 - 16 - 1 - 5 = 233
    // bytes.
    const int budget = MaxFileNameBytes - int(hash.size()) - 1 - int(extension.size());
    int start = int(name.size());
    int bytes = 0;
    // Walks back from the end one character at a time, taking a surrogate pair as one, and stops
    // before the character that would exceed the budget.
    while (start > 0) {
        int previous = start - 1;
        if (previous > 0 && name.at(previous).isLowSurrogate() && name.at(previous - 1).isHighSurrogate())
            --previous;
        const int length = int(QStringView(name).mid(previous, start - previous).toUtf8().size());
        if (bytes + length > budget)
            break;
        bytes += length;
        start = previous;
    }
    // Hash, "_", tail and extension together stay within 255 bytes.
    return hash + u'_' + name.mid(start) + extension;
}

QString SnapshotPath(const QString &originalPath)
{
    return UserJsonPath(SnapshotFileName(originalPath));
}

bool SameHistoryPath(const QString &a, const QString &b)
{
    // Paths that differ other than in letter case are always different; paths that differ only in
    // case are settled by the file system.
    if (a == b)
        return true;
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    // On a case-sensitive file system both spellings may be files of their own.
    struct stat sa;
    struct stat sb;
    // The same device and inode mean one file reached by two spellings, as on a case-insensitive
    // file system. When either path cannot be stat'ed, the paths count as the same.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return true;
}

bool IsFileGone(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return false;
    const QDir folder = info.absoluteDir();
    // Hidden and system entries count too, so a folder holding only hidden files is still a
    // readable folder and its missing file is treated as gone.
    return folder.exists()
        && QDirIterator(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).hasNext();
}

UsedFileHistory::UsedFileHistory(TAtenaDB *atenaDB, QObject *parent)
    : QObject(parent)
    , m_db(atenaDB)
{
    installRules();
}

UsedFileHistory::~UsedFileHistory()
{
    // The post and delete hooks capture this object; clearing them stops the table from calling
    // into it after destruction.
    if (MemTable *t = table()) {
        t->hooks.beforePost = nullptr;
        t->hooks.beforeDelete = nullptr;
        t->setCalcFields(nullptr);
    }
}

TAtenaDB *UsedFileHistory::dataModule() const
{
    return m_db.data();
}

MemTable *UsedFileHistory::table() const
{
    // Null once the data module is destroyed, since m_db is a QPointer. The other table accessors
    // behave the same way.
    return m_db ? m_db->UsedFileListMemT : nullptr;
}

MemTable *UsedFileHistory::addressList() const
{
    return m_db ? m_db->CustDataMT : nullptr;
}

MemTable *UsedFileHistory::printOptions() const
{
    return m_db ? m_db->PrintOptionMemT : nullptr;
}

void UsedFileHistory::installRules()
{
    MemTable *t = table();
    if (!t)
        return;
    // Every store moves the entry to the top of the history.
    t->hooks.beforePost = [this](RecordSet &set) {
        // Two stores within one millisecond still leave the later one on top.
        QDateTime touch = now();
        if (set.recordCount() > 0) {
            const QDateTime newest = set.valueAt(0, set.fieldIndex(TouchTime)).toDateTime();
            if (newest.isValid() && newest >= touch)
                touch = newest.addMSecs(1);
        }
        set.setValue(TouchTime, touch);
        return true;
    };
    // A false from removeEntryFiles refuses the deletion, so the entry stays.
    t->hooks.beforeDelete = [this](RecordSet &set) { return removeEntryFiles(set); };
    // Derived display columns, recomputed from OriginalFileFull and JsonFileFull. JsonFile and
    // JsonPath are written only when a snapshot is recorded.
    t->setCalcFields([](RecordRef &row) {
        const QString original = row.value(OriginalFileFull).toString();
        row.setValue(QStringLiteral("OriginalFile"), fileNamePart(original));
        row.setValue(QStringLiteral("OriginalPath"), folderPart(original));
        row.setValue(DisplayAbbreviation, DisplayAbbreviationOf(original));
        const QString json = row.value(JsonFileFull).toString();
        if (!json.isEmpty()) {
            row.setValue(QStringLiteral("JsonFile"), fileNamePart(json));
            row.setValue(QStringLiteral("JsonPath"), folderPart(json));
        }
    });
    if (!t->isActive())
        t->open();
}

// What goes with a deleted entry: its snapshot file, then the file's remembered print options.
bool UsedFileHistory::removeEntryFiles(RecordSet &entry)
{
    const QString json = entry.value(JsonFileFull).toString();
    if (!json.isEmpty() && QFileInfo(json).isFile()) {
        QFile file(json);
        // A failed removal keeps the entry; m_lastError holds the reason so that
        // deleteCurrentEntry can report it.
        if (!file.remove()) {
            m_lastError = QStringLiteral("%1 を削除できません: %2").arg(json, file.errorString());
            return false;
        }
    }
    MemTable *options = printOptions();
    if (options && options->isActive()) {
        const QString original = entry.value(OriginalFileFull).toString();
        const int field = options->fieldIndex(OriginalFileFull);
        // Deletes matching print-option rows one at a time until none is found or a step fails.
        // Paths are compared exactly here, not through SameHistoryPath.
        for (;;) {
            const int pos
                = options->findRow([&](const RecordRef &row) { return row.value(field).toString() == original; });
            if (pos < 0 || !options->setCurrentRow(pos) || !options->deleteRow())
                break;
        }
    }
    return true;
}

DataResult UsedFileHistory::storeCurrent(const std::function<void(RecordSet &)> &change)
{
    MemTable *t = table();
    DataResult result = t->edit();
    if (!result)
        return result;
    change(*t);
    // The post runs the beforePost hook, so even an empty change moves the entry to the top.
    result = t->post();
    if (!result)
        t->cancel();
    return result;
}

QString UsedFileHistory::ClipboardFilePath()
{
    return UserFilePath(ClipboardFileName());
}

bool UsedFileHistory::isClipboardFile(const QString &path) const
{
    return SameHistoryPath(path, ClipboardFilePath());
}

QString UsedFileHistory::LastPrintFilePath()
{
    return UserJsonPath(LastPrintFileName);
}

bool UsedFileHistory::isLastPrintFile(const QString &path) const
{
    return SameHistoryPath(path, LastPrintFilePath());
}

int UsedFileHistory::findEntry(const QString &path) const
{
    MemTable *t = table();
    if (!t || !t->isActive() || path.isEmpty())
        return -1;
    const int field = t->fieldIndex(OriginalFileFull);
    // An exact match wins first, so a path that exists under two spellings finds its own entry
    // before a case-insensitive one.
    const int exact = t->findRow([&](const RecordRef &row) { return row.value(field).toString() == path; });
    if (exact >= 0)
        return exact;
    return t->findRow([&](const RecordRef &row) { return SameHistoryPath(row.value(field).toString(), path); });
}

bool UsedFileHistory::locateEntry(const QString &path)
{
    MemTable *t = table();
    if (!t)
        return false;
    if (!t->isActive())
        t->open();
    // An entry can only be located once the table is back in browse mode.
    if (!t->checkBrowseMode())
        return false;
    const int pos = findEntry(path);
    return pos >= 0 && t->setCurrentRow(pos).ok();
}

int UsedFileHistory::entryCount() const
{
    MemTable *t = table();
    return t && t->isActive() ? t->rowCount() : 0;
}

QString UsedFileHistory::entryPath(int position) const
{
    MemTable *t = table();
    return t && t->isActive() ? t->valueAt(position, OriginalFileFull).toString() : QString();
}

DataResult UsedFileHistory::UsedFileListEntry(const QString &file)
{
    MemTable *t = table();
    if (!t)
        return DataResult::failure(QStringLiteral("no history table"));
    // These files return success without touching the table and without a menu refresh.
    if (isClipboardFile(file) || isLastPrintFile(file))
        return DataResult::success();
    const QDateTime written = lastWriteTime(file);
    DataResult result;
    if (locateEntry(file)) {
        // The old snapshot file stays until it is overwritten or its entry is deleted.
        result = storeCurrent([&](RecordSet &set) {
            set.setValue(OriginalWriteTime, timeValue(written));
            // SnapshotPath depends only on the original path, so the next RecordSnapshot writes to
            // the same snapshot file again.
            set.setValue(JsonFileFull, QVariant());
        });
    } else {
        result = t->append();
        if (result) {
            t->setValue(OriginalFileFull, file);
            t->setValue(OriginalWriteTime, timeValue(written));
            result = t->post();
            if (!result)
                t->cancel();
        }
    }
    // Emitted whether the store succeeded or failed.
    emit menuRefreshNeeded();
    return result;
}

DataResult UsedFileHistory::DeleteUsedFileListRec(const QString &file)
{
    if (!locateEntry(file))
        return DataResult::success();
    return deleteCurrentEntry();
}

DataResult UsedFileHistory::deleteCurrentEntry()
{
    MemTable *t = table();
    if (!t || !t->isActive() || t->isEmpty())
        return DataResult::success();
    // Cleared first, so a refusal that comes with an empty message carries exactly the reason set
    // by removeEntryFiles during this delete.
    m_lastError.clear();
    const DataResult result = t->deleteRow();
    if (result.refused() && result.message.isEmpty())
        return DataResult::refusal(m_lastError);
    return result;
}

void UsedFileHistory::Reconcile(const QString &path)
{
    if (!locateEntry(path))
        return;
    MemTable *t = table();
    // Example: recorded 09:00 but written again at 11:00, so the entry and its snapshot are
    // deleted. A file that has become unreadable also gives an invalid time and loses its entry.
    if (lastWriteTime(path) != t->value(OriginalWriteTime).toDateTime()) {
        // The file changed since it was imported: its snapshot is worthless.
        deleteCurrentEntry();
        return;
    }
    const QString json = t->value(JsonFileFull).toString();
    // The snapshot is kept only while it exists with the write time recorded when it was written.
    // Otherwise its fields are cleared and the file itself is left on disk.
    if (!json.isEmpty() && QFileInfo(json).isFile() && lastWriteTime(json) == t->value(JsonWriteTime).toDateTime())
        return;
    storeCurrent([](RecordSet &set) {
        set.setValue(JsonFileFull, QVariant());
        set.setValue(JsonWriteTime, QVariant());
    });
}

UsedFileHistory::ReopenResult UsedFileHistory::Reopen(const QString &path)
{
    ReopenResult result;
    MemTable *list = addressList();
    if (!list || !locateEntry(path))
        return result;
    const QString extension = extensionOf(path);
    QString source;
    // Only a JSON file that is an address list is loaded directly; a CSV file needs a recorded
    // snapshot, and any other extension is never reopened.
    if (extension == u"json" && AddressList::IsAddressListJson(path))
        source = path;
    else if (extension == u"csv")
        source = table()->value(JsonFileFull).toString();
    if (source.isEmpty())
        return result;
    // A snapshot that cannot be loaded sends the file through the import again.
    if (!list->load(source))
        return result;
    // The entry is located again and stored with no change, so its TouchTime is renewed and it
    // moves to the top.
    if (locateEntry(path))
        storeCurrent([](RecordSet &) {});
    result.reopened = true;
    result.csv = extension == u"csv";
    return result;
}

UsedFileHistory::OpenStep UsedFileHistory::PrepareOpen(const QString &path, int mode, ReopenResult *reopen)
{
    if (!QFileInfo::exists(path)) {
        // A file in an unreachable or empty folder keeps its entry but is still reported as
        // Missing.
        if (IsFileGone(path))
            DeleteUsedFileListRec(path);
        return OpenStep::Missing;
    }
    Reconcile(path);
    if (mode != 1)
        return OpenStep::NotReopened;
    const ReopenResult result = Reopen(path);
    if (reopen)
        *reopen = result;
    return result.reopened ? OpenStep::Reopened : OpenStep::NotReopened;
}

DataResult UsedFileHistory::RecordSnapshot(const QString &path)
{
    MemTable *list = addressList();
    if (!list)
        return DataResult::failure(QStringLiteral("no address list"));
    // Only a recorded file gets a snapshot; anything else would leave an orphan file behind.
    if (!locateEntry(path))
        return DataResult::success();
    const QString snapshot = SnapshotPath(path);
    // The address list is saved before the entry is touched, so a failed save leaves the entry's
    // recorded snapshot unchanged.
    const DataResult saved = list->save(snapshot);
    if (!saved)
        return saved;
    if (!locateEntry(path))
        return DataResult::success();
    // The snapshot's own write time is stored so that Reconcile can notice a snapshot that was
    // replaced later.
    const QDateTime written = lastWriteTime(snapshot);
    return storeCurrent([&](RecordSet &set) {
        set.setValue(JsonFileFull, snapshot);
        set.setValue(JsonWriteTime, timeValue(written));
    });
}

QList<UsedFileHistory::MenuEntry> UsedFileHistory::TestDataFiles()
{
    const QString folder = (AppDir.isEmpty() ? ProgramDir() : AppDir) + QStringLiteral("Temp");
    const QDir dir(folder);
    QList<MenuEntry> files;
    const QStringList names = AddressList::TestDataFiles(folder);
    for (const QString &name : names.mid(0, TestDataCount))
        files.append({QString::number(files.size()) + u' ' + name, dir.filePath(name)});
    return files;
}

UsedFileHistory::FileMenu UsedFileHistory::ActionFileListMenuSet()
{
    FileMenu menu;
    MemTable *t = table();
    if (t) {
        if (!t->isActive())
            t->open();
        t->checkBrowseMode();
        // Entries whose file is gone leave, with their snapshots; a failed deletion keeps one.
        // Files of a folder that cannot be reached stay.
        int pos = 0;
        while (pos < t->rowCount()) {
            const QString original = t->valueAt(pos, OriginalFileFull).toString();
            // After a successful deletion the next row moves into pos, so pos is not advanced. A
            // refused deletion leaves the row and moves on.
            if ((IsFileGone(original) || isLastPrintFile(original)) && t->setCurrentRow(pos) && deleteCurrentEntry())
                continue;
            ++pos;
        }
        // Captions run from "0 …" to "9 …" at most, in table order, which is newest first.
        for (int i = 0; i < MenuEntryCount && i < t->rowCount(); ++i)
            menu.history.append({QString::number(i) + u' ' + t->valueAt(i, DisplayAbbreviation).toString(),
                t->valueAt(i, OriginalFileFull).toString()});
        t->first();
    }
    menu.testData = TestDataFiles();
    menu.historyCommandsVisible = !menu.history.isEmpty();
    return menu;
}

void UsedFileHistory::EmptyHistory()
{
    // The delete hook, which would remove snapshots and print options, is not run here.
    if (MemTable *t = table())
        t->emptyTable();
    emit menuRefreshNeeded();
}

bool UsedFileHistory::DBSaveAndEntryJson(MemTable *dataset, QString &fileName, Dialogs &dialogs)
{
    if (!dataset)
        return false;
    QString name = fileName;
    if (name.isEmpty()) {
        name = dialogs.saveFileName(QString(), QString(), QStringLiteral("Json files (*.Json)"));
        if (name.isEmpty())
            return false;
    }
    // The name is made absolute, and any extension other than json becomes ".Json": "list.txt"
    // becomes "list.Json". A ".json" name keeps its own spelling.
    const QFileInfo info(QFileInfo(name).absoluteFilePath());
    if (info.suffix().toLower() != u"json")
        name = info.dir().filePath(info.completeBaseName() + QStringLiteral(".Json"));
    else
        name = info.filePath();
    // The caller gets back the chosen name even when the save below fails.
    fileName = name;
    if (!dataset->save(name))
        return false;
    return UsedFileListEntry(name).ok();
}

UsedFileHistory::StartupReopen UsedFileHistory::DecideStartupReopen(const QDateTime &now) const
{
    StartupReopen decision;
    MemTable *t = table();
    if (!t || !t->isActive() || t->isEmpty())
        return decision;
    const QString original = t->valueAt(0, OriginalFileFull).toString();
    const QFileInfo info(original);
    const QDateTime touched = t->valueAt(0, TouchTime).toDateTime();
    // With ReopenHours = 240, touched must be later than now minus 864000 seconds; an entry
    // touched exactly 240 hours ago is not reopened.
    if (!info.isFile() || info.lastModified() != t->valueAt(0, OriginalWriteTime).toDateTime() || !touched.isValid()
        || touched <= now.addSecs(-qint64(ReopenHours) * 3600))
        return decision;
    const QString extension = info.suffix().toLower();
    if (extension == u"json" && !AddressList::IsAddressListJson(original))
        return decision;
    decision.reopen = true;
    decision.originalFile = original;
    const QString json = t->valueAt(0, JsonFileFull).toString();
    if (extension == u"json") {
        decision.loadFile = original;
    } else if (!json.isEmpty() && QFileInfo(json).isFile()) {
        decision.loadFile = json;
        decision.csv = extension == u"csv";
    }
    return decision;
}

UsedFileHistory::StartupResult UsedFileHistory::ReopenLastFile()
{
    StartupResult result;
    const StartupReopen decision = DecideStartupReopen(now());
    if (!decision.reopen)
        return result;
    if (!decision.loadFile.isEmpty()) {
        MemTable *list = addressList();
        // When the load fails, only the error is reported and statusText stays empty.
        if (!list || !list->load(decision.loadFile)) {
            result.error = decision.loadFile + QStringLiteral(" は読み込めませんでした。");
            return result;
        }
        result.csvLoaded = decision.csv;
    }
    result.statusText = decision.originalFile;
    return result;
}
