/*
 * Runs the print and printers commands. print hands its arguments to the shared report command
 * with the printer as output. printers takes no arguments and writes one line per print queue from
 * DescribePrinters, followed by indented, tab-separated lines for each paper.
 */
#include "cli/print_command.h"

#include "cli/render_command.h"
#include "print/printer_device.h"

#include <QTextStream>

int RunPrintCommand(const QStringList &args)
{
    return RunReportCommand(args, ReportOutput::Printer);
}

int RunPrintersCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!args.isEmpty()) {
        // Any argument is an error unless the first is --help or -h: help goes to stdout with
        // status 0, otherwise the usage goes to stderr with status 2.
        const bool help = args.first() == u"--help" || args.first() == u"-h";
        (help ? out : err) << "usage: lumetta-cli printers\n"
                              "Lists the print queues, each paper they offer with its size and the margins\n"
                              "the printer cannot print, in millimetres (top, bottom, left, right).\n";
        return help ? 0 : 2;
    }
    const QList<PrinterDescription> printers = DescribePrinters();
    // Finding no queue is still a success (status 0).
    if (printers.isEmpty())
        out << "no printers\n";
    for (const PrinterDescription &printer : printers) {
        out << printer.name << (printer.isDefault ? " (default)" : "") << (printer.customSizes ? " custom sizes" : "")
            << '\n';
        for (const PrinterDescription::Paper &paper : printer.papers) {
            // The size is converted to millimetres and printed with one decimal, e.g. A4 as "210.0
            // x 297.0 mm". The margins, already in millimetres, follow in the order top, bottom,
            // left, right.
            const QSizeF mm = paper.size.size(QPageSize::Millimeter);
            const QMarginsF &m = paper.minimumMarginsMm;
            out << "  " << paper.size.key() << '\t' << paper.size.name() << '\t'
                << QString::asprintf("%.1f x %.1f mm\tmargins %.1f %.1f %.1f %.1f", mm.width(), mm.height(), m.top(),
                       m.bottom(), m.left(), m.right())
                << '\n';
        }
    }
    return 0;
}
