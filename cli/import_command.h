#pragma once
// lumetta-cli import: an address file through encoding detection, column assignment and
// conversion into the address list, written as a JSON snapshot or as the address CSV.

#include "import/address_import.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;
class TAtenaDB;

// The arguments after the word "import". Returns 0 when the list was written, 2 when the file
// or the arguments could not be used (nothing is written then).
int RunImportCommand(const QStringList &args);

// How the batch commands read an address file.
struct ImportFileSettings
{
    int dataStartRow = -1; // 1 the first row is a header, 0 it is data, -1 decided from the file
    CodeFormat codeFormat = CodeFormat::Number;
    QList<ColumnItem> columns; // empty: recognised from the first rows
    QList<int> places; // with columns: each column's place in its field's join (0: by column)
    QString appDir; // the program folder whose database is used; empty: this program's
    // Refuse a file whose recognised columns hold no name or no address (columns given are
    // taken as they are).
    bool requireNameAndAddress = false;
};

// The --columns list: the field of each column from A on, comma-separated words (code, name1,
// name2, zip, add1, add2, category, print, ignore, org, keisho; empty for none), each optionally
// followed by ":N", the column's place in its field's join. False with *error set when a word or
// place is unknown or the list is too long.
bool ParseColumnList(const QString &list, QList<ColumnItem> &boxes, QList<int> &places, QString *error);

// Reads an address file into atena's address list as the import does: the file is checked
// before the database of settings.appDir is started (and created when missing), then its rows
// are converted with their barcode fields. The program's own JSON address list (known by its
// content, whatever its name) is loaded as it is. What was read is reported on err, each line
// of it headed by command. False when the file, the folder or the database could not be used,
// and when the file is refused: mostly unreadable, a quote still open at its end, no column
// for names or addresses (with requireNameAndAddress), or no address row at all.
//
// With takePiece the list is never held whole: the file is read twice, a piece at a time, once
// to check it and once to convert it; after each piece is converted into the address list,
// takePiece is called to take its rows out (false stops the import, which then fails).
using AddressPieceTaker = std::function<bool()>;
bool ImportAddressFile(const QString &fileName, const ImportFileSettings &settings, TAtenaDB &atena, QTextStream &err,
    const QString &command, AddressImportResult *imported = nullptr, const AddressPieceTaker &takePiece = {});
