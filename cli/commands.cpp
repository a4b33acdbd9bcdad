#include "cli/commands.h"

#include "cli/barcode_command.h"
#include "cli/check_command.h"
#include "cli/import_command.h"
#include "cli/maintenance_command.h"
#include "cli/print_command.h"
#include "cli/render_command.h"
#include "cli/sender_command.h"
#include "cli/update_command.h"
#include "cli/zip_update_command.h"

namespace {

// Command name, argument line, summary, handler and, where given, whether the command paints. The
// entry of nulls at the end marks where the table stops, and the commands with true need the GUI
// application.
const CliCommand commandTable[] = {
    {"barcode", "[--db APPDIR] [--postal-csv FILE] [FILE] | --symbol CODE",
        "reads lines zip<TAB>address and writes data<TAB>string<TAB>bars per line", RunBarcodeCommand},
    {"import", "FILE [--json OUT] [--header yes|no] [--code number|text] [--columns LIST] [--db APPDIR]",
        "reads an address file and writes the address list with its barcodes as JSON or CSV", RunImportCommand},
    {"render", "--style NAME --out FILE.pdf [--db APPDIR] [options] ADDRESSFILE",
        "imports an address file and prints it with a style to a PDF file (see render --help)", RunRenderCommand, true},
    {"check", "--style NAME [--db APPDIR] [options] ADDRESSFILE",
        "checks an address file's print data with a style before printing; findings as TSV (see check --help)",
        RunCheckCommand, true},
    {"sender", "list [--db APPDIR]", "lists the sender blocks (署名) with their frames and text", RunSenderCommand,
        true},
    {"print", "--printer NAME --style NAME [--db APPDIR] [--margins go|correct|stop] [options] ADDRESSFILE",
        "imports an address file and prints it with a style on a printer (see print --help)", RunPrintCommand, true},
    {"printers", "", "lists the printers with their papers and unprintable margins", RunPrintersCommand, true},
    {"zip-update", "[--db APPDIR] [--from FILE ...] [--url BASE]",
        "refills the zip-code tables from Japan Post's archives (files, a download address or the shipped ones)",
        RunZipUpdateCommand},
    {"backup", "[--db APPDIR] [--memo TEXT]",
        "writes a consistent copy of the database into DataBase/DBBackUp/AtenaDB_<memo>.Zip, also while the program "
        "runs",
        RunBackupCommand},
    {"restore", "ARCHIVE [--db APPDIR]",
        "replaces the database by the one in a backup archive, after a check and a safety copy", RunRestoreCommand},
    {"compact", "[--db APPDIR]", "compacts the database when no other copy of the program uses it", RunCompactCommand},
    {"update-check", "[--page URL]",
        "prints the own and the published version; exit 0 up to date, 10 a newer one is published, 2 no check",
        RunUpdateCheckCommand},
    {nullptr, nullptr, nullptr, nullptr},
};

} // namespace

// Counts the entries up to the first one without a name, never past the array's size, so the entry
// of nulls is left out. The span has only the real commands, and a caller can go over it without
// looking for nulls.
std::span<const CliCommand> CliCommands()
{
    // The table ends at its first empty entry.
    std::size_t count = 0;
    while (count < std::size(commandTable) && commandTable[count].name)
        ++count;
    return {commandTable, count};
}
