/*
 * Reads an address file, assigns its columns to address fields and fills the address list, which
 * RunImportCommand then writes as JSON or CSV. ImportAddressFile does the work in two passes over
 * pieces of about a megabyte: the first counts records, keeps the first rows to recognise the
 * columns and refuses unusable input, and only then is the database started. Without a piece taker
 * every row is kept and converted at once. With one, the file is read again and each piece is
 * converted and handed to the taker in turn. The program's own JSON address list skips the passes
 * and is loaded whole.
 */
#include "cli/import_command.h"

#include "cli/command_line.h"
#include "cli/start_up.h"

#include "barcode/address_record.h"
#include "common/dialogs.h"
#include "common/save_file.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "import/address_csv.h"
#include "import/address_file_reader.h"
#include "import/address_import.h"
#include "import/address_text.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {

const QString Usage
    = QStringLiteral("usage: lumetta-cli import FILE [--json OUT] [--header yes|no] [--code number|text]\n"
                     "                              [--columns LIST] [--db APPDIR]\n"
                     "Reads an address file (CSV in UTF-8, UTF-16, Shift-JIS, EUC-JP, ISO-2022-JP or ASCII),\n"
                     "assigns its columns to the address fields and writes the address list with its barcode\n"
                     "fields: as a JSON snapshot to OUT (standard output without --json), or as the address CSV\n"
                     "when OUT ends in .csv. The program's own JSON address list is read as it is. The encoding,\n"
                     "the columns used and the rows kept and dropped are reported on standard error. A file that\n"
                     "is mostly unreadable, leaves a quote open at its end or gives no address is refused, and\n"
                     "OUT is then left as it was.\n"
                     "  --header yes|no   the first row is a header (default: yes, no for a file of one row)\n"
                     "  --code number|text  codes that are numbers become five digits (default) or stay as written\n"
                     "  --columns LIST    the field of each column from A on, comma-separated: code, name1 (the\n"
                     "                    person), name2, zip, add1, add2, category, print, ignore, org (company\n"
                     "                    and department), keisho (the row's honorific); empty: ignore. A word\n"
                     "                    given to several columns joins them with a blank in column order;\n"
                     "                    add1:2 gives the column the second place in its join (columns\n"
                     "                    without a place come first). Without it the columns are recognised\n"
                     "                    from the first two rows. Columns that hold text and feed nothing\n"
                     "                    are reported.\n"
                     "  --db APPDIR       the program folder whose database holds the zip-code tables (default:\n"
                     "                    the folder of this program; the database is created when missing)\n"
                     "Exit status: 0 the list was written, 2 the file or the arguments could not be used.\n");

// The words of --columns, in the order of the column items.
const char *const ColumnWords[]
    = {"code", "name1", "name2", "zip", "add1", "add2", "category", "print", "ignore", "org", "keisho"};
// ColumnWords is indexed by the ColumnItem value, so the words must stay in the same order as the
// items and match their count.
static_assert(std::size(ColumnWords) == ColumnItemCount);

// Relies on that order: the item's value picks its word, and None, which has no word, shows as
// "-".
QString columnWord(ColumnItem item)
{
    return item == ColumnItem::None ? QStringLiteral("-") : QString::fromLatin1(ColumnWords[int(item)]);
}

// Japanese messages of the reader are two lines for a message box; one line here.
QString oneLine(QString text)
{
    // Only CRLF pairs are replaced, so the two lines of a message box become one line with a blank
    // between them.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

} // namespace

// Fills one entry per column box: "name1,,add1:2,add1" gives A=name1, B none, C=add1 at place 2
// and D=add1 at place 0, and every column past the list stays None. A place is stored before the
// word is checked, so ":2" alone keeps place 2 on a column that stays None. Fails without touching
// error's caller state further on too many words, a bad place or an unknown word.
bool ParseColumnList(const QString &list, QList<ColumnItem> &boxes, QList<int> &places, QString *error)
{
    const QStringList words = list.split(u',');
    if (words.size() > ColumnBoxCount) {
        *error = QStringLiteral("--columns names %1 columns; the import reads at most %2")
                     .arg(words.size())
                     .arg(ColumnBoxCount);
        return false;
    }
    // Every column is reset, so columns past the given list are ignored.
    boxes = QList<ColumnItem>(ColumnBoxCount, ColumnItem::None);
    places = QList<int>(ColumnBoxCount, 0);
    for (int k = 0; k < words.size(); ++k) {
        QString word = words[k].trimmed().toLower();
        if (const qsizetype colon = word.indexOf(u':'); colon >= 0) {
            bool ok = false;
            const int place = word.sliced(colon + 1).trimmed().toInt(&ok);
            // Place 0 means "no place" in the join order, so a written place must be 1 or more.
            if (!ok || place < 1) {
                *error = QStringLiteral("--columns: '%1' needs a place of 1 or more after ':'").arg(words[k]);
                return false;
            }
            places[k] = place;
            word = word.first(colon).trimmed();
        }
        if (word.isEmpty())
            continue;
        const auto found = std::find_if(std::begin(ColumnWords), std::end(ColumnWords),
            [&word](const char *w) { return word == QLatin1String(w); });
        if (found == std::end(ColumnWords)) {
            *error = QStringLiteral("--columns: unknown field '%1' (use code, name1, name2, zip, add1, add2, "
                                    "category, print, ignore, org, keisho)")
                         .arg(words[k]);
            return false;
        }
        // The position of the matched word in ColumnWords is the ColumnItem value.
        boxes[k] = ColumnItem(int(found - std::begin(ColumnWords)));
    }
    return true;
}

namespace {

QString encodingName(const AddressText &text)
{
    QString name;
    switch (text.codePage) {
    case CodePageShiftJis:
        name = QStringLiteral("Shift-JIS (CP932)");
        break;
    case CodePageEucJp:
        name = QStringLiteral("EUC-JP");
        break;
    case CodePageJis:
        name = QStringLiteral("ISO-2022-JP");
        break;
    case CodePageUtf16Le:
        name = QStringLiteral("UTF-16 LE");
        break;
    case CodePageUtf16Be:
        name = QStringLiteral("UTF-16 BE");
        break;
    case CodePageUtf8Bom:
        name = QStringLiteral("UTF-8 with BOM");
        break;
    case CodePageUtf8:
        name = QStringLiteral("UTF-8");
        break;
    case CodePageAscii:
        name = QStringLiteral("ASCII (Windows-1252)");
        break;
    default:
        name = QStringLiteral("binary");
        break;
    }
    // The code page number follows the name, e.g. "UTF-8, code page N".
    name += QStringLiteral(", code page %1").arg(text.codePage);
    // When the bytes read equally as EUC-JP and Shift-JIS, the other of the two is named: EUC-JP
    // chosen gives "Shift-JIS", any other choice gives "EUC-JP".
    if (text.undecided)
        name += QStringLiteral("; the bytes also fit ") + (text.codePage == CodePageEucJp ? u"Shift-JIS" : u"EUC-JP");
    return name;
}

// The program's own address list as JSON: an object whose columns name the address fields.
// Known by its content, so a list saved under any name is never read as CSV.
enum class JsonKind { NotJson, AddressList, OtherJson };

// Blanks and a byte-order mark are skipped only to look at the first character; a file starting
// with '{' or '[' that does not parse, or that lacks rows or the Name1, PostCode and Add1 columns,
// is OtherJson and is refused rather than read as CSV.
JsonKind jsonKindOf(const QByteArray &bytes, QString *reason)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    while (!view.isEmpty()
        && (view.front() == ' ' || view.front() == '\t' || view.front() == '\r' || view.front() == '\n'))
        view = view.sliced(1);
    if (!view.startsWith('{') && !view.startsWith('['))
        return JsonKind::NotJson;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = QStringLiteral("JSON として読めません（%1 バイト目: %2）").arg(error.offset).arg(error.errorString());
        return JsonKind::OtherJson;
    }
    QStringList names;
    // A document that is an array gives an empty object here, so it has no columns and ends as
    // OtherJson.
    for (const QJsonValue &column : doc.object().value(QStringLiteral("columns")).toArray())
        names << column.toObject().value(QStringLiteral("name")).toString();
    if (!doc.object().value(QStringLiteral("rows")).isArray() || !names.contains(QStringLiteral("Name1"))
        || !names.contains(QStringLiteral("PostCode")) || !names.contains(QStringLiteral("Add1"))) {
        *reason = QStringLiteral("JSON ファイルですが、宛名リスト（Name1・PostCode・Add1 の列と rows）ではありません");
        return JsonKind::OtherJson;
    }
    return JsonKind::AddressList;
}

// Rows of the address list whose fields hold characters that could not be read.
int unreadableRowCount(const MemTable &list)
{
    int rows = 0;
    // Counts rows of the whole list as it stands, not only the rows added last.
    const int barField = list.fieldIndex(QStringLiteral("PostBarCode3"));
    for (int pos = 0; pos < list.rowCount(); ++pos)
        rows += list.valueAt(pos, barField).toString() == BarcodeError::Unreadable ? 1 : 0;
    return rows;
}

// Such rows carry no barcode.
void reportUnreadableRows(const AddressText &text, int rows, QTextStream &err)
{
    if (text.otherEncodingLines > 0)
        err << "  別の文字コードの行: " << text.otherEncodingLines << " 行（行ごとにその文字コードで読みました）\n";
    if (text.unreadableLineCount == 0)
        return;
    QStringList lines;
    for (const qsizetype line : text.firstUnreadableLines)
        lines << QString::number(line);
    // " …" follows the line numbers when more lines were unreadable than the reader kept numbers
    // for.
    err << "  読めない文字を含む行: " << text.unreadableLineCount << " 行（" << lines.join(QStringLiteral(", "))
        << (text.unreadableLineCount > text.firstUnreadableLines.size() ? " …" : "") << " 行目）; 宛名 " << rows
        << " 件は「" << BarcodeError::Unreadable << "」としてバーコードを作りません\n";
}

// The start of a file, up to its first character that is not a blank: a JSON text starts with
// '{' or '['. Only the start is read, so a long CSV is not read whole for this.
bool startsLikeJson(QFile &file)
{
    // Reads in blocks of 4096 bytes only until the first non-blank byte; a file of nothing but
    // blanks gives false.
    QByteArray start = file.read(4096);
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    while (!start.isEmpty()) {
        qsizetype i = 0;
        while (i < start.size() && (start[i] == ' ' || start[i] == '\t' || start[i] == '\r' || start[i] == '\n'))
            ++i;
        if (i < start.size())
            return start[i] == '{' || start[i] == '[';
        start = file.read(4096);
    }
    return false;
}

// Bytes of the file read at a time: about 8,000 addresses, so the tables made of one piece stay
// small beside the rest of the program.
constexpr qsizetype PieceBytes = 1 << 20;

// What the first pass over the pieces of a file finds.
struct FileOverview
{
    // Records over all pieces, counted after each piece is split.
    qsizetype records = 0;
    // Number of pieces; with more than one, the second pass reports progress.
    qsizetype pieces = 0;
    // The first two records are enough for GuessColumnItems and GuessJoinPlaces, and for the
    // header row.
    QList<QStringList> rows; // the first two records, or every record when the file is read whole
    // Records that span several lines, with their first line numbered from the start of the file.
    QList<JoinedLines> joined;
    // Columns holding text in the first record, and in any record after it.
    QList<bool> filledFirst = QList<bool>(ColumnBoxCount, false);
    // Kept apart from filledFirst, because the first record is a header when the data starts at
    // row 1, and its cells then feed nothing.
    QList<bool> filledFromSecond = QList<bool>(ColumnBoxCount, false);
    // Must be called before records is increased for the same piece: only while records is still 0
    // does the first row of the piece count as the file's first record.
    void noteFilled(const QList<QStringList> &rows)
    {
        for (const QStringList &row : rows) {
            QList<bool> &filled = records == 0 && &row == &rows.first() ? filledFirst : filledFromSecond;
            for (int k = 0; k < ColumnBoxCount && k < row.size(); ++k)
                filled[k] = filled[k] || !TrimCell(row.at(k)).isEmpty();
        }
    }
    // An open quote shows in the last joined record, the only one that can run to the end of the
    // file.
    bool quoteOpenAtEnd() const { return !joined.isEmpty() && !joined.last().closed; }
};

// The cells of a piece, its joined records numbered by the lines of the whole file.
AddressCells pieceCells(const AddressTextPiece &piece)
{
    AddressCells cells = SplitAddressText(piece.text, ColumnBoxCount);
    for (JoinedLines &join : cells.joined)
        join.firstLine += piece.firstLine - 1;
    return cells;
}

} // namespace

int RunImportCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"), QString(), QStringLiteral("OUT"));
    const QCommandLineOption headerOption(QStringLiteral("header"), QString(), QStringLiteral("yes|no"));
    const QCommandLineOption codeOption(QStringLiteral("code"), QString(), QStringLiteral("number|text"));
    const QCommandLineOption columnsOption(QStringLiteral("columns"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("APPDIR"));
    if (int status = 0; !ParseCommandLine(parser, QStringLiteral("import"), args,
            {jsonOption, headerOption, codeOption, columnsOption, dbOption}, Usage, out, err, &status))
        return status;
    if (parser.positionalArguments().size() != 1) {
        err << Usage;
        return 2;
    }
    const QString fileName = parser.positionalArguments().first();

    // -1 leaves the choice to ImportAddressFile, which makes it from the number of records.
    int dataStartRow = -1; // decided from the file unless given
    if (parser.isSet(headerOption)) {
        const QString value = parser.value(headerOption).toLower();
        if (value != u"yes" && value != u"no") {
            err << "import: --header takes yes or no\n";
            return 2;
        }
        dataStartRow = value == u"yes" ? 1 : 0;
    }
    CodeFormat codeFormat = CodeFormat::Number;
    if (parser.isSet(codeOption)) {
        const QString value = parser.value(codeOption).toLower();
        if (value != u"number" && value != u"text") {
            err << "import: --code takes number or text\n";
            return 2;
        }
        codeFormat = value == u"number" ? CodeFormat::Number : CodeFormat::Text;
    }
    QList<ColumnItem> boxes;
    QList<int> places;
    if (parser.isSet(columnsOption)) {
        QString error;
        if (!ParseColumnList(parser.value(columnsOption), boxes, places, &error)) {
            err << "import: " << error << '\n';
            return 2;
        }
    }

    ImportFileSettings settings;
    settings.dataStartRow = dataStartRow;
    settings.codeFormat = codeFormat;
    settings.columns = boxes;
    settings.places = places;
    settings.appDir = parser.isSet(dbOption) ? parser.value(dbOption) : QString();
    TAtenaDB atena;
    AddressImportResult result;
    // No piece taker is passed, so the whole file is converted into CustDataMT at once.
    if (!ImportAddressFile(fileName, settings, atena, err, QStringLiteral("import"), &result))
        return 2;

    // Counts every row whose barcode field holds an error word; the count is only reported and
    // does not change the exit status.
    int barcodeErrors = 0;
    const int barField = atena.CustDataMT->fieldIndex(QStringLiteral("PostBarCode3"));
    for (int pos = 0; pos < atena.CustDataMT->rowCount(); ++pos)
        barcodeErrors += HasBarcodeError(atena.CustDataMT->valueAt(pos, barField).toString()) ? 1 : 0;

    const QString outName = parser.value(jsonOption);
    if (outName.isEmpty()) {
        // Text already on the QTextStream goes out first, so it stays in order with the bytes
        // written through the QFile.
        out.flush();
        QFile stdOut;
        // The last of the list leaves QFile's buffer only at the flush, which may fail too.
        if (!stdOut.open(stdout, QIODevice::WriteOnly) || stdOut.write(atena.CustDataMT->toJson()) < 0
            || !stdOut.flush()) {
            err << "import: cannot write to standard output: " << WriteErrorCauseOf(stdOut) << Qt::endl;
            return 2;
        }
    } else if (outName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        const QString error = SaveAddressCsv(*atena.CustDataMT, outName);
        if (!error.isEmpty()) {
            err << "import: cannot write " << outName << ": " << error << Qt::endl;
            return 2;
        }
    } else if (const DataResult saved = atena.CustDataMT->save(outName); !saved) {
        err << "import: cannot write " << outName << ": " << saved.message << Qt::endl;
        return 2;
    }
    // The summary goes to standard error, so the JSON on standard output stays clean.
    err << "  rows: " << result.kept << " kept, " << result.dropped << " dropped (no name, zip code or address)\n"
        << "  barcode errors: " << barcodeErrors << '\n';
    if (!outName.isEmpty())
        err << "  written: " << QFileInfo(outName).absoluteFilePath() << '\n';
    err.flush();
    return 0;
}

bool ImportAddressFile(const QString &fileName, const ImportFileSettings &settings, TAtenaDB &atena, QTextStream &err,
    const QString &command, AddressImportResult *imported, const AddressPieceTaker &takePiece)
{
    const QString prefix = command + QStringLiteral(": ");
    // The file first: bad input must not create or touch the database.
    AddressFileReader reader(fileName, PieceBytes);
    if (!reader.open()) {
        err << prefix << oneLine(reader.summary().error) << Qt::endl;
        return false;
    }
    if (reader.summary().codePage == CodePageBinary) {
        err << prefix << fileName << " is not an address text file (binary data); 読込件数=0件" << Qt::endl;
        return false;
    }

    // Opened again apart from the reader, to look at the start of the file and, for JSON, to read
    // it whole.
    QFile file(fileName);
    QString jsonReason;
    JsonKind json = JsonKind::NotJson;
    // startsLikeJson has read past the start, so the file is rewound before it is read whole.
    if (file.open(QIODevice::ReadOnly) && startsLikeJson(file) && file.seek(0))
        json = jsonKindOf(file.readAll(), &jsonReason);
    if (json == JsonKind::OtherJson) {
        err << prefix << fileName << ": " << jsonReason << Qt::endl;
        return false;
    }
    if (json == JsonKind::AddressList) {
        err << prefix << QFileInfo(fileName).absoluteFilePath() << '\n' << "  宛名リストの JSON として読みます\n";
        err.flush();
        // The database is started only after the file is known to be an address list.
        if (!StartDataModule(atena, settings.appDir, command, err, DataAccess::ReadOnlyIfNeeded))
            return false;
        file.seek(0);
        if (const DataResult loaded = atena.CustDataMT->fromJson(file.readAll()); !loaded) {
            err << prefix << fileName << ": " << loaded.message << Qt::endl;
            return false;
        }
        const int rows = atena.CustDataMT->rowCount();
        if (rows == 0) {
            err << prefix << fileName << ": 宛名リストに宛名がありません" << Qt::endl;
            return false;
        }
        if (imported)
            *imported = {rows, 0, QString()};
        // A JSON list is loaded whole, so the piece taker, if any, is called once for all its
        // rows.
        return !takePiece || takePiece();
    }
    // The CSV path reads only through the reader from here on.
    file.close();

    // First pass: the records counted, the first ones kept for the columns (all of them when the
    // file is converted whole), the records joined over lines noted.
    FileOverview overview;
    AddressTextPiece piece;
    while (reader.next(piece)) {
        AddressCells cells = pieceCells(piece);
        // The piece's text is let go as soon as it is split, so only the cells of one piece are
        // held.
        piece.text = QString();
        ++overview.pieces;
        // noteFilled runs before records grows, so it can tell the file's first record.
        overview.noteFilled(cells.rows);
        overview.records += cells.rows.size();
        overview.joined += cells.joined;
        // Without a taker every row is kept for the single conversion; with one, rows are taken
        // from the pieces until there are two, e.g. one from the first piece and one from the
        // second.
        if (!takePiece)
            overview.rows += std::move(cells.rows);
        else if (overview.rows.size() < 2)
            overview.rows += cells.rows.first(std::min<qsizetype>(2 - overview.rows.size(), cells.rows.size()));
    }
    // Read and encoding errors show only in the summary after the last piece, so they are checked
    // once the whole file has been read.
    const AddressText &text = reader.summary();
    if (!text.ok()) {
        err << prefix << oneLine(text.error) << Qt::endl;
        return false;
    }
    // A file of one row is data.
    const int dataStartRow = settings.dataStartRow >= 0 ? settings.dataStartRow : overview.records == 1 ? 0 : 1;
    const bool guessed = settings.columns.isEmpty();
    const QList<QStringList> firstRows = overview.rows.first(std::min<qsizetype>(2, overview.rows.size()));
    const QList<ColumnItem> boxes = guessed ? GuessColumnItems(firstRows) : settings.columns;
    // Join places are guessed together with the columns; given columns use the places from
    // --columns.
    const ColumnAssignment assignment = AssignColumns(boxes, guessed ? GuessJoinPlaces(firstRows) : settings.places);

    err << prefix << QFileInfo(fileName).absoluteFilePath() << '\n' << "  encoding: " << encodingName(text) << '\n';
    if (text.badChars > 0)
        err << "  unreadable characters: " << text.badChars << " (each written as U+FFFD)\n";
    err << "  records: " << overview.records << " (first row " << (dataStartRow == 1 ? "header" : "data") << ")\n"
        << "  columns (" << (guessed ? "recognised" : "given") << "):";
    for (int k = 0; k < ColumnBoxCount; ++k) {
        if (boxes[k] != ColumnItem::None) {
            // Columns are named by letter from A, e.g. "A=name1 C=add1:2"; places are shown only
            // when given.
            err << ' ' << QChar(u'A' + k) << '=' << columnWord(boxes[k]);
            if (const int place = guessed ? 0 : settings.places.value(k); place > 0)
                err << ':' << place;
        }
    }
    err << '\n';
    for (const QString &join : ColumnJoinTexts(assignment))
        err << "  joined columns: " << join << '\n';
    // Every column that holds text and feeds nothing is named: nothing is dropped unsaid.
    const QStringList headers = dataStartRow == 1 && !overview.rows.isEmpty() ? overview.rows.first() : QStringList();
    QList<bool> filled(ColumnBoxCount, false);
    for (int k = 0; k < ColumnBoxCount; ++k)
        filled[k] = overview.filledFromSecond.value(k) || (dataStartRow == 0 && overview.filledFirst.value(k));
    for (const QString &message : UnusedColumnMessages(boxes, assignment, filled, headers))
        err << "  unused: " << message << '\n';
    for (const QString &message : JoinedLinesMessages(overview.joined))
        err << "  " << message << '\n';
    // Refused after the columns are reported, so the message can name the line where the open
    // quote starts.
    if (overview.quoteOpenAtEnd()) {
        err << prefix << "引用符が閉じていないため、ファイルの終わりまでの行が1件の宛名になります。"
            << overview.joined.last().firstLine << "行目の引用符を確認してください。" << Qt::endl;
        return false;
    }
    const QString missing = ColumnCheckMessages(boxes);
    // The missing columns are told by the words of ColumnCheckMessages.
    const bool noNameOrAddress
        = missing.contains(QStringLiteral("名前列")) || missing.contains(QStringLiteral("住所列"));
    // Refused only when the columns were guessed; given columns with no name or address column get
    // just the warning below.
    if (settings.requireNameAndAddress && guessed && noNameOrAddress) {
        err << prefix << "名前または住所の列を見出しから判別できません（"
            << missing.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("、"))
            << "）。--columns で列を指定してください。" << Qt::endl;
        return false;
    }
    if (!missing.isEmpty())
        err << "  warning: " << missing.trimmed().replace(QStringLiteral("\r\n"), QStringLiteral(", ")) << '\n';
    err.flush();

    // Every check on the file has passed, so bad input leaves the database as it was.
    if (!StartDataModule(atena, settings.appDir, command, err, DataAccess::ReadOnlyIfNeeded))
        return false;

    AddressImportOptions options;
    options.columns = assignment;
    options.dataStartRow = dataStartRow;
    options.codeFormat = settings.codeFormat;
    AddressImportResult result;
    int unreadableRows = 0;
    // Converts rows into the address list and adds up what came of them.
    const auto convert = [&](const QList<QStringList> &rows) {
        const AddressImportResult part = ConvertAddressRows(rows, options, *atena.CustDataMT);
        result.kept += part.kept;
        result.dropped += part.dropped;
        result.error = part.error;
        if (!part.ok()) {
            err << prefix << part.error << Qt::endl;
            return false;
        }
        // Line numbers go on across pieces: a first piece of 8000 rows with a header adds 7999,
        // and the next piece of 8000 adds 8000.
        options.lineNoBefore += int(rows.size()) - std::max(0, options.dataStartRow);
        options.dataStartRow = 0;
        // Counted right after the conversion and before takePiece runs.
        unreadableRows += text.unreadableLineCount > 0 ? unreadableRowCount(*atena.CustDataMT) : 0;
        return true;
    };
    if (!takePiece) {
        if (!convert(overview.rows))
            return false;
    } else {
        // Second pass: each piece converted and taken out before the next is read.
        reader.rewind();
        qsizetype records = 0;
        while (reader.next(piece)) {
            const AddressCells cells = pieceCells(piece);
            piece.text = QString();
            const qsizetype before = records;
            records += cells.rows.size();
            // A taker that returns false ends the import at once with false.
            if (!convert(cells.rows) || !takePiece())
                return false;
            // About every 50,000 records, and the last.
            if (overview.pieces > 1 && (records / 50000 != before / 50000 || records == overview.records)) {
                err << "  progress: " << records << '/' << overview.records << " records\n";
                err.flush();
            }
        }
        // The second read can fail on its own, so its summary is checked again.
        if (!reader.summary().ok()) {
            err << prefix << oneLine(reader.summary().error) << Qt::endl;
            return false;
        }
    }
    // Rows were read but none was kept, so the import fails rather than giving an empty list.
    if (result.kept == 0) {
        err << prefix << "取り込める宛名が1件もありません（名前・郵便番号・住所のある行がありません）。" << Qt::endl;
        return false;
    }
    reportUnreadableRows(text, unreadableRows, err);
    if (imported)
        *imported = result;
    return true;
}
