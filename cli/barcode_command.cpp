/*
 * Turns lines of zip code and address into customer-barcode output, one output line per input
 * line, or with --symbol prints only the bars of a data string that is already made. Town names
 * come from a KEN_ALL CSV, from the PostZipCode table of a database, or from neither; the
 * JigyosyoZipCode table is read only with --db. The options are parsed first and the lookups are
 * filled. A CustomerBarcodeBuilder is then made over both lookups, and each input line, split at
 * its tabs, goes with the builder to MakePostBarCodes.
 */
#include "cli/barcode_command.h"

#include "barcode/address_record.h"
#include "barcode/customer_barcode_builder.h"
#include "barcode/customer_barcode_symbol.h"
#include "cli/command_line.h"
#include "cli/start_up.h"
#include "datamodule/atena_db.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>

namespace {

const QString Usage
    = QStringLiteral("usage: lumetta-cli barcode [--db APPDIR] [--postal-csv FILE] [INPUT]\n"
                     "       lumetta-cli barcode --symbol CODE\n"
                     "Reads lines \"zip<TAB>address\" (a second tab separates address lines 1 and 2) from INPUT\n"
                     "or standard input, UTF-8, and writes \"data<TAB>string<TAB>bars\" for each: the barcode\n"
                     "data string or its error word, the character string, and the bars from start to stop\n"
                     "code (F long, A ascender, D descender, T timing).\n"
                     "  --db APPDIR       zip tables of APPDIR/DataBase/AtenaData.db (a missing database is\n"
                     "                    created and its tables filled from the shipped archives)\n"
                     "  --postal-csv FILE town names of a KEN_ALL or KEN_ALL_ROME CSV file (CP932 or UTF-8)\n"
                     "  --symbol CODE     print only the bars of a ready data string\n"
                     "Exit status: 0 every line got a barcode, 1 some line did not, 2 the run could not start.\n");

// The word written for a line that is not zip<TAB>address.
const QString MalformedLine = QStringLiteral("行形式エラー");

// Fills the town lookup from the database only when loadTowns is set, so towns already read from
// --postal-csv are kept. A JigyosyoZipCode table that cannot be read is reported, but the run
// still goes on; only a failed start-up or a failed PostZipCode read returns false.
bool loadDatabase(
    const QString &appDir, MemoryZipTownLookup &towns, bool loadTowns, JigyosyoZipCodes &offices, QTextStream &err)
{
    // The start-up creates a missing database and fills its zip-code tables when they are empty.
    TAtenaDB atena;
    if (!StartDataModule(atena, appDir, QStringLiteral("barcode"), err, DataAccess::ReadOnlyIfNeeded))
        return false;
    if (loadTowns) {
        const LoadResult towned = LoadZipTownsFromDatabase(atena.db(), towns);
        if (!towned) {
            err << "barcode: cannot read PostZipCode: " << towned.error << Qt::endl;
            return false;
        }
    }
    const LoadResult loaded = offices.reload(atena.db());
    if (!loaded)
        err << "barcode: cannot read JigyosyoZipCode: " << loaded.error << Qt::endl;
    return true;
}

} // namespace

int RunBarcodeCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("APPDIR"));
    const QCommandLineOption csvOption(QStringLiteral("postal-csv"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption symbolOption(QStringLiteral("symbol"), QString(), QStringLiteral("CODE"));
    if (int status = 0; !ParseCommandLine(
            parser, QStringLiteral("barcode"), args, {dbOption, csvOption, symbolOption}, Usage, out, err, &status))
        return status;
    if (parser.isSet(symbolOption)) {
        const QString code = parser.value(symbolOption);
        // The data string is checked before any bars are made, so an unusable character ends the
        // run with status 2 and prints no bars.
        if (const QString unsupported = BarcodeUnsupportedCharacters(code); !unsupported.isEmpty()) {
            err << "barcode: --symbol の「" << unsupported
                << "」はバーコードにできない文字です（使える文字: 数字 0-9、ハイフン -、英大文字 A-Z、空白）"
                << Qt::endl;
            return 2;
        }
        out << BarKindsText(CustomerBarcodeBars(code)) << Qt::endl;
        return 0;
    }
    // At most one input file may be named; with none, standard input is read.
    if (parser.positionalArguments().size() > 1) {
        err << Usage;
        return 2;
    }

    MemoryZipTownLookup towns;
    JigyosyoZipCodes offices;
    if (parser.isSet(csvOption)) {
        const LoadResult loaded = towns.loadCsv(parser.value(csvOption));
        if (!loaded) {
            err << "barcode: cannot read " << parser.value(csvOption) << ": " << loaded.error << Qt::endl;
            return 2;
        }
    }
    // The CSV is loaded before the database, and loadDatabase is told not to read towns when the
    // CSV was given, so --postal-csv takes precedence.
    if (parser.isSet(dbOption) && !loadDatabase(parser.value(dbOption), towns, !parser.isSet(csvOption), offices, err))
        return 2;
    const CustomerBarcodeBuilder builder(&towns, &offices);

    QFile input;
    const bool fromFile = !parser.positionalArguments().isEmpty();
    if (fromFile) {
        input.setFileName(parser.positionalArguments().first());
        if (!input.open(QIODevice::ReadOnly)) {
            err << "barcode: cannot read " << input.fileName() << ": " << input.errorString() << Qt::endl;
            return 2;
        }
    } else if (!input.open(stdin, QIODevice::ReadOnly)) {
        err << "barcode: cannot read standard input" << Qt::endl;
        return 2;
    }

    bool anyFailed = false;
    int lineNo = 0;
    for (;;) {
        QByteArray bytes = input.readLine();
        // A blank line still reads as its line break, so only the end of input gives an empty
        // array.
        if (bytes.isEmpty())
            break; // end of input (an empty line still holds its line break)
        ++lineNo;
        // Drops CR and LF, so both CRLF and LF files give the same text.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        // A UTF-8 byte-order mark can only open the input, so it is removed from the first line
        // only.
        if (lineNo == 1 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        const QString line = QString::fromUtf8(bytes);
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            err << "barcode: line " << lineNo << ": no tab between zip code and address" << Qt::endl;
            // The error word fills the data column and the other two columns stay empty, so the
            // output keeps one three-column line per input line.
            out << MalformedLine << "\t\t\n";
            anyFailed = true;
            continue;
        }
        const QString zip = line.first(tab);
        QString add1 = line.sliced(tab + 1);
        QString add2;
        // Only the second tab splits: "100-0001\t千代田1-1\t第1ビル" gives add1 "千代田1-1" and add2
        // "第1ビル", and any further tab stays inside add2.
        if (const qsizetype second = add1.indexOf(u'\t'); second >= 0) {
            add2 = add1.sliced(second + 1);
            add1.truncate(second);
        }
        const QPair<QString, QString> codes = MakePostBarCodes(zip, add1, add2, builder, offices);
        const bool failed = HasBarcodeError(codes.first);
        anyFailed = anyFailed || failed;
        // Bars are written only for a line without an error word; a failed line keeps its empty
        // third column.
        out << codes.first << '\t' << codes.second << '\t'
            << (failed ? QString() : BarKindsText(CustomerBarcodeBars(codes.first))) << '\n';
    }
    out.flush();
    return anyFailed ? 1 : 0;
}
