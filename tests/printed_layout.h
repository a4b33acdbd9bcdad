#pragma once
// The items of one print row as the report lays them out on its label, in millimetres from the
// label corner, for the tests that check that a layout keeps its items apart: what the report
// measures (printed extents, the barcode symbol), not what the layout meant to place.

#include "print/print_check.h"
#include "print/report_renderer.h"
#include "style/layout_commands.h"

#include <QList>
#include <QRectF>
#include <QString>

struct PrintedItemRect
{
    QString name;
    QRectF rect;
};

// A row with long lines in every item, as offices' lists have them.
inline AddressRecord LongAddressRow()
{
    AddressRecord row;
    row.LineNo = 1;
    row.PostCode = QStringLiteral("100-0013");
    row.Add1 = QStringLiteral("東京都千代田区霞が関1丁目3番2号");
    row.Add2 = QStringLiteral("郵便ビルディング別館5階503号室");
    row.Name1 = QStringLiteral("株式会社見本商事 総務部");
    row.Name2 = QStringLiteral("見本 花子");
    row.CustCode = QStringLiteral("A-123456");
    row.PostBarCode3 = QStringLiteral("10000131-3-2-503");
    return row;
}

// The text items that put ink on the label, the zip boxes of a postcard and the barcode symbol.
inline QList<PrintedItemRect> PrintedItemRects(const ReportRenderer &report, const AddressRecord &row)
{
    const ReportLabel label = report.labelOf(row);
    const std::tuple<const ReportText *, FontItem, QString> texts[] = {
        {&label.Zip, FontItem::PostCode, QStringLiteral("郵便番号")},
        {&label.Add1, FontItem::Add1, QStringLiteral("住所1")},
        {&label.Add2, FontItem::Add2, QStringLiteral("住所2")},
        {&label.Name1, FontItem::Name1, QStringLiteral("名前1")},
        {&label.Name2, FontItem::Name2, QStringLiteral("名前2")},
        {&label.CustCode, FontItem::Custcode, QStringLiteral("お客様コード")},
    };
    QList<PrintedItemRect> rects;
    for (const auto &[text, font, name] : texts) {
        const ReportRenderer::PrintedExtent extent = report.printedExtentMm(*text, font);
        if (extent.lineCount > 0)
            rects.append({name, QRectF(text->topLeftMm, extent.sizeMm)});
    }
    if (report.setup().style.Hagaki) {
        const std::array<QRectF, 7> boxes = report.zipDigitBoxesMm();
        rects.append({QStringLiteral("郵便番号枠"), boxes.front().united(boxes.back())});
    }
    if (label.barcode)
        rects.append({QStringLiteral("バーコード"), PrintedBarcodeRectMm(label)});
    return rects;
}

// The first two items that touch, the barcode counting with its clear zone; empty when none do.
// With `with`, only pairs of which that item is one.
inline QString FirstOverlap(const QList<PrintedItemRect> &rects, const QString &with = {})
{
    const auto zone = [](const PrintedItemRect &item) {
        return item.name == QStringLiteral("バーコード")
            ? item.rect.adjusted(-BarcodeClearZoneMm, -BarcodeClearZoneMm, BarcodeClearZoneMm, BarcodeClearZoneMm)
            : item.rect;
    };
    for (qsizetype i = 0; i < rects.size(); ++i) {
        for (qsizetype j = i + 1; j < rects.size(); ++j) {
            if (!with.isEmpty() && rects[i].name != with && rects[j].name != with)
                continue;
            if (zone(rects[i]).intersects(zone(rects[j])))
                return rects[i].name + u'/' + rects[j].name;
        }
    }
    return {};
}

// The item image sizes the designer measures, taken as the report prints the row (a hidden item
// keeps the size of its text).
inline ItemSizesMm PrintedItemSizes(const ReportRenderer &report, const AddressRecord &row)
{
    ReportLabel label = report.labelOf(row);
    label.Zip.enabled = true;
    const std::pair<const ReportText *, FontItem> texts[]
        = {{&label.Zip, FontItem::PostCode}, {&label.Add1, FontItem::Add1}, {&label.Add2, FontItem::Add2},
            {&label.Name1, FontItem::Name1}, {&label.Name2, FontItem::Name2}, {&label.CustCode, FontItem::Custcode}};
    const StyleItem items[] = {
        StyleItem::PostCode, StyleItem::Add1, StyleItem::Add2, StyleItem::Name1, StyleItem::Name2, StyleItem::CustCode};
    ItemSizesMm sizes;
    for (size_t i = 0; i < std::size(items); ++i)
        sizes.of(items[i]) = report.printedExtentMm(*texts[i].first, texts[i].second).sizeMm;
    label.barcodeCode = row.PostBarCode3;
    sizes.of(StyleItem::PostBarCode) = PrintedBarcodeRectMm(label).size();
    return sizes;
}

inline EnvelopeStyleRecord WithColumns(const EnvelopeStyleRecord &style, const ColumnValues &values)
{
    QVariantMap map = style.ToMap();
    for (const auto &[name, value] : values)
        map.insert(name, value);
    return EnvelopeStyleRecord::FromMap(map);
}
