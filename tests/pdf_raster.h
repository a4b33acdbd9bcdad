#pragma once
// A page of a PDF as poppler's pdftoppm rasterises it in grey, and the dark runs of a pixel row:
// what the tests measure printed bars and glyphs on.

#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

// The page at pixelsPerMm, written next to prefix; a null image when poppler fails.
inline QImage RasterisedPdfPage(const QString &pdf, int page, double pixelsPerMm, const QString &prefix)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(pixelsPerMm * 25.4), QStringLiteral("-f"),
            QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf,
            prefix});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    QImageReader::setAllocationLimit(256); // MB: an A4 page at 600 dpi is larger than Qt's default
    QImageReader reader(prefix + QStringLiteral(".pgm"));
    return reader.read();
}

// The runs of dark pixels along row y between two columns, as (start, length) in pixels.
inline QList<QPair<int, int>> DarkRuns(const QImage &image, int y, int fromX, int toX)
{
    QList<QPair<int, int>> runs;
    const uchar *line = image.constScanLine(y);
    int start = -1;
    for (int x = fromX; x <= toX + 1; ++x) {
        const bool dark = x <= toX && line[x] < 128;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            runs.append({start, x - start});
            start = -1;
        }
    }
    return runs;
}
