/*
 * Edits the print data with a step-by-step undo kept in CustDataPEditHistoryT. The wrapped
 * beforeEdit hook stores an image of a row while CustDataPTEditHistryRecord is on. UndoPrintEdit
 * takes the last entry and either writes a row image back by LineNo or reloads a JSON snapshot of
 * the whole table. RemovePrefectureNames writes such a snapshot before it changes anything and
 * records it only once the user confirms. RecordingPaused keeps the edits made by undo and by
 * prefecture removal from recording images of their own.
 */
#include "print/print_data_edit.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/save_file.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "postal/zip_town_lookup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// These columns make up each row image and are written back on undo. PrintB and the barcode
// columns are not among them.
const QStringList ImageColumns
    = {QStringLiteral("LineNo"), QStringLiteral("CustCode"), QStringLiteral("Name1"), QStringLiteral("Name2"),
        QStringLiteral("PostCode"), QStringLiteral("Add1"), QStringLiteral("Add2"), QStringLiteral("Bunrui")};

// Recording off for the lifetime of one step, back on afterwards whatever happens.
struct RecordingPaused
{
    // The destructor sets recording on whatever its state was before, so recording that was
    // already off ends up on.
    explicit RecordingPaused(TAtenaDB &atena)
        : db(atena)
    {
        db.CustDataPTEditHistryRecord = false;
    }
    ~RecordingPaused() { db.CustDataPTEditHistryRecord = true; }
    TAtenaDB &db;
};

QString quoted(QString value)
{
    // Inner quotes are doubled: a"b becomes "a""b".
    return u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

void InstallPrintEditRecording(TAtenaDB &atena, std::function<void()> changed)
{
    TAtenaDB *db = &atena;
    DatasetHooks::Check previous = atena.CustDataPT->hooks.beforeEdit;
    // The previous hook runs first, and its refusal stops the edit without recording anything.
    atena.CustDataPT->hooks.beforeEdit = [db, previous, changed](RecordSet &print) {
        if (previous && !previous(print))
            return false;
        if (!db->CustDataPTEditHistryRecord)
            return true;
        QVariantMap image;
        for (const QString &column : ImageColumns)
            image.insert(column, print.value(column));
        image.insert(QStringLiteral("PostTime"), QDateTime::currentDateTime());
        // changed() is called only when the image was actually appended.
        if (db->CustDataPEditHistoryT->appendRecord(image) && changed)
            changed();
        return true;
    };
}

DataResult UndoPrintEdit(TAtenaDB &atena)
{
    // Without the pause, the edit below would record a new image of the very row being restored.
    RecordingPaused paused(atena);
    MemTable &history = *atena.CustDataPEditHistoryT;
    MemTable &print = *atena.CustDataPT;
    if (history.isEmpty())
        return DataResult::refusal();
    if (DataResult moved = history.last(); !moved)
        return moved;
    const QString json = history.value(QStringLiteral("JsonFile")).toString();
    // An entry with JsonFile is a whole-table snapshot. If loading it fails, both the entry and
    // its file are kept.
    if (!json.isEmpty()) {
        if (DataResult loaded = print.load(json); !loaded)
            return loaded;
        QFile::remove(json);
    } else {
        const QVariant lineNo = history.value(QStringLiteral("LineNo"));
        // When no row has that LineNo, nothing is written back, but the entry is still deleted.
        if (print.locate(QStringLiteral("LineNo"), lineNo)) {
            if (DataResult editing = print.edit(); !editing)
                return editing;
            for (const QString &column : ImageColumns)
                print.setValue(column, history.value(column));
            if (DataResult posted = print.post(); !posted)
                return posted;
        }
    }
    // The entry is deleted only after its restore succeeded, so a failed step can be tried again.
    return history.deleteRow();
}

bool MovePrintLineText(TAtenaDB &atena, const QString &line, int caret, const QString &first, const QString &second)
{
    const bool firstLine = line == u"Name1" || line == u"Add1";
    // The name of the pair without its digit, "Name1" giving "Name", so that the 1 or 2 can be
    // added back.
    const QString pair = line.left(line.size() - 1);
    QString one;
    QString two;
    if (firstLine) {
        if (caret < 0 || caret >= first.size())
            return false;
        one = first.left(caret);
        two = first.mid(caret) + second;
    } else {
        if (caret <= 0 || caret > second.size())
            return false;
        one = first + second.left(caret);
        two = second.mid(caret);
    }
    MemTable &print = *atena.CustDataPT;
    // edit() runs the recording hook, so the image of both lines is stored before the move, which
    // makes the move one undo step.
    if (!print.edit())
        return false;
    print.setValue(pair + u'1', one);
    print.setValue(pair + u'2', two);
    return bool(print.post());
}

int RemovePrefectureNames(
    TAtenaDB &atena, const ZipTownLookup &towns, Dialogs &dialogs, const std::function<void()> &setUpZipTables)
{
    if (dialogs.message(MsgKind::Information, RemovePrefectureQuestion, MsgButton::Ok | MsgButton::Cancel)
        != MsgButton::Ok)
        return 0;
    if (towns.isEmpty() && setUpZipTables)
        setUpZipTables();
    MemTable &print = *atena.CustDataPT;
    QDir().mkpath(UserFilePath(QStringLiteral("Temp/")));
    const QString snapshot = UserJsonPath(QStringLiteral("Temp/")
        + QDateTime::currentDateTime().toString(QStringLiteral("(yyyyMMdd_hhmmss.zzz)")) + QStringLiteral(".json"));
    // Without a snapshot nothing is changed and 0 is returned.
    if (!print.save(snapshot))
        return 0;
    // Per-row edits are not recorded, so the snapshot entry appended at the end is the single undo
    // step.
    RecordingPaused paused(atena);
    auto restore = [&] {
        print.load(snapshot);
        QFile::remove(snapshot);
    };
    int changed = 0;
    for (int pos = 0; pos < print.rowCount(); ++pos) {
        print.setCurrentRow(pos);
        QString key = print.value(QStringLiteral("PostCode")).toString();
        // "123-4567" becomes "1234567". Any other form is looked up as it stands.
        if (key.size() == 8 && key.at(3) == u'-')
            key.remove(3, 1);
        const QList<ZipTown> rows = towns.townsFor(key).rows();
        const QString prefecture = rows.isEmpty() ? QString() : rows.first().prefecture;
        const QString add1 = print.value(QStringLiteral("Add1")).toString();
        // With the prefecture 東京都, "東京都千代田区" becomes "千代田区". A row whose Add1 does not start with
        // its prefecture is left alone.
        if (prefecture.isEmpty() || !add1.startsWith(prefecture))
            continue;
        // Any failure reloads the snapshot, deletes its file and returns 0.
        if (!print.edit() || !print.setValue(QStringLiteral("Add1"), add1.mid(prefecture.size())) || !print.post()) {
            restore();
            return 0;
        }
        ++changed;
    }
    if (dialogs.message(MsgKind::Information, ConfirmRemovalQuestion, MsgButton::Ok | MsgButton::Cancel)
        != MsgButton::Ok) {
        restore();
        return 0;
    }
    // The entry carries only JsonFile and PostTime, so undo takes the snapshot branch.
    atena.CustDataPEditHistoryT->appendRecord(
        {{QStringLiteral("JsonFile"), snapshot}, {QStringLiteral("PostTime"), QDateTime::currentDateTime()}});
    return changed;
}

QString PrintDataCsv(const RecordSet &print)
{
    QString csv
        = QStringLiteral(R"("ID","名前1","名前2","郵便番号","住所1","住所2","分類","印刷")") + QStringLiteral("\r\n");
    for (int pos = 0; pos < print.rowCount(); ++pos) {
        QStringList values;
        for (const QString &column : {QStringLiteral("CustCode"), QStringLiteral("Name1"), QStringLiteral("Name2"),
                 QStringLiteral("PostCode"), QStringLiteral("Add1"), QStringLiteral("Add2"), QStringLiteral("Bunrui")})
            values << quoted(print.valueAt(pos, column).toString());
        values << quoted(
            print.valueAt(pos, QStringLiteral("PrintB")).toBool() ? QStringLiteral("Y") : QStringLiteral("N"));
        csv += values.join(u',') + QStringLiteral("\r\n");
    }
    return csv;
}

QString SavePrintDataCsv(TAtenaDB &atena, Dialogs &dialogs, const std::function<void(const QString &)> &remember)
{
    MemTable &print = *atena.CustDataPT;
    // Reading every row can move the current row, so it is remembered here and restored at the
    // end.
    const int current = print.currentRow();
    const QString csv = PrintDataCsv(print);
    QString path = dialogs.saveFileName(QStringLiteral("CSVで保存"), QString(), QStringLiteral("CSV (*.csv)"));
    QString written;
    if (!path.isEmpty()) {
        // "list.csv" is kept as it is, while "list" becomes "list.CSV".
        if (path.right(4).compare(QStringLiteral(".CSV"), Qt::CaseInsensitive) != 0)
            path += QStringLiteral(".CSV");
        // The three bytes of the UTF-8 byte order mark go before the text.
        const SaveResult saved = SaveFileBytes(path, QByteArray("\xEF\xBB\xBF") + csv.toUtf8());
        if (saved)
            written = path;
        if (written.isEmpty())
            dialogs.error(saved.message);
        else if (remember)
            remember(written);
    }
    if (current >= 0)
        print.setCurrentRow(current);
    return written;
}
