/*
 * PdfPages runs pdftotext on a file and turns its box listing into pages of words measured in
 * millimetres. LargestWordOffsetMm compares two such lists word by word, in order, so a test can
 * check that two renderings put the same text in the same places.
 */
#pragma once
// The words of a PDF with their boxes in millimetres from each page's top-left corner, as
// poppler's pdftotext -bbox reads them.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

struct PdfWord
{
    QString text;
    QRectF boxMm;
};

struct PdfPage
{
    // Kept in points as pdftotext reports it; only the word boxes are converted.
    QSizeF sizePt;
    QList<PdfWord> words;
};

inline QList<PdfPage> PdfPages(const QString &pdf)
{
    constexpr double PointsPerMm = 72.0 / 25.4;
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A failed start, a non-zero exit or a run longer than a minute gives an empty list.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // One pattern matches either a page tag (groups 1 and 2) or a word tag (groups 3 to 7).
    // Matches therefore arrive in document order and each word joins the last page seen; a word
    // before any page is dropped.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            // Dividing by 72/25.4 turns points into mm: an xMin of 72 becomes 25.4.
            const QRectF pt(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
            pages.last().words.append(
                {m.captured(7), QRectF(pt.topLeft() / PointsPerMm, pt.bottomRight() / PointsPerMm)});
        }
    }
    return pages;
}

// The largest distance between the boxes of the same words of two PDFs, in mm; a negative value
// when the pages or their words differ (why goes to *why).
inline double LargestWordOffsetMm(const QList<PdfPage> &a, const QList<PdfPage> &b, QString *why)
{
    // An empty first list counts as a difference even when both lists are empty; why is written
    // without a null check.
    if (a.size() != b.size() || a.isEmpty()) {
        *why = QStringLiteral("%1 pages against %2").arg(a.size()).arg(b.size());
        return -1;
    }
    double worst = 0;
    for (qsizetype p = 0; p < a.size(); ++p) {
        const QList<PdfWord> &x = a.at(p).words;
        const QList<PdfWord> &y = b.at(p).words;
        if (x.size() != y.size()) {
            *why = QStringLiteral("page %1: %2 words against %3").arg(p + 1).arg(x.size()).arg(y.size());
            return -1;
        }
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (x.at(i).text != y.at(i).text) {
                *why = QStringLiteral("page %1: %2 against %3").arg(p + 1).arg(x.at(i).text, y.at(i).text);
                return -1;
            }
            const QRectF &r = x.at(i).boxMm;
            const QRectF &s = y.at(i).boxMm;
            // The largest of the four edge differences: left 10.0 against 10.3, with the other
            // edges equal, gives 0.3 mm.
            const double off = std::max({std::abs(r.left() - s.left()), std::abs(r.top() - s.top()),
                std::abs(r.right() - s.right()), std::abs(r.bottom() - s.bottom())});
            // why changes only on a new worst, so two matching files return 0 and leave it
            // untouched.
            if (off > worst) {
                worst = off;
                *why = QStringLiteral("page %1: %2 off by %3 mm").arg(p + 1).arg(x.at(i).text).arg(off);
            }
        }
    }
    return worst;
}
