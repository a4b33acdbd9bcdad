/*
 * Shows the record set as the address grid. One static column table gives each column its field,
 * title, width and read-only flag. The constructor hands those fields to TableModel in the same
 * order, and data, headerData, flags and setData find their column by index in that table before
 * adding the grid's own colours, font, titles and signals. Titles are read through the optional
 * TitleSort pointer, so titlesChanged must be called after a click changes that state. setData
 * reads the old value and the row's LineNo before the base model stores the new one, so the undo
 * signal carries the value as it was.
 */
#include "app/address_grid_model.h"

#include "barcode/address_record.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

const QList<AddressGridModel::Column> &AddressGridModel::Columns()
{
    // A function-local static, built once on first call; its order is the column order of the grid
    // and of the model.
    static const QList<Column> columns = {
        {QStringLiteral("LineNo"), QStringLiteral("行"), 50, true},
        {QStringLiteral("CustCode"), QStringLiteral("ｺｰﾄﾞ"), 59, false},
        {QStringLiteral("Name1"), QStringLiteral("名前 1行目"), 125, false},
        {QStringLiteral("Name2"), QStringLiteral("名前 2行目"), 125, false},
        {QStringLiteral("PostCode"), QStringLiteral("郵便番号"), 0, false},
        {QStringLiteral("Add1"), QStringLiteral("住所 1行目"), 200, false},
        {QStringLiteral("Add2"), QStringLiteral("住所 2行目"), 150, false},
        {QStringLiteral("Bunrui"), QStringLiteral("分類"), 123, false},
        // Changed by a double click (or the all-flags button), not by typing.
        {QStringLiteral("PrintB"), QStringLiteral("印刷"), 0, true},
        // The row's own honorific (御中 for an organisation alone; empty: the style's), after the
        // print flag so that the all-flags button still stands above that.
        {QStringLiteral("Keisho"), QStringLiteral("敬称"), 50, false},
        {QStringLiteral("PostBarCode3"), QStringLiteral("抽出文字列"), 130, true},
        {QStringLiteral("PostBarCode2"), QStringLiteral("BarCode"), 155, true},
    };
    return columns;
}

AddressGridModel::AddressGridModel(RecordSet *list, QObject *parent)
    : TableModel(list, parent)
{
    QStringList fields;
    // The fields are passed in table order, so base-model column i is always Columns().at(i).
    for (const Column &column : Columns())
        fields << column.field;
    setColumns(fields);
}

void AddressGridModel::titlesChanged()
{
    // With no columns the range would end at -1, so nothing is emitted.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString AddressGridModel::fieldOfColumn(int column) const
{
    // Out of range gives an empty field, which matches no name; setData treats that as an unknown
    // cell.
    return column >= 0 && column < Columns().size() ? Columns().at(column).field : QString();
}

QVariant AddressGridModel::data(const QModelIndex &index, int role) const
{
    const QString field = fieldOfColumn(index.column());
    switch (role) {
    case Qt::BackgroundRole:
        if (field == QStringLiteral("LineNo"))
            return QGuiApplication::palette().brush(QPalette::Button);
        // The pink background is driven by the stored PostBarCode3 text of the same row, and the
        // recordSet() check covers a model with no list.
        if (field == QStringLiteral("PostBarCode3") && recordSet()
            && HasBarcodeError(recordSet()->valueAt(index.row(), field).toString()))
            return ErrorColor();
        return QVariant();
    case Qt::FontRole:
        if (field == QStringLiteral("PostBarCode2")) {
            // The barcode text column gets a fixed font at 12 pixels, independent of the grid's
            // font.
            QFont font(QStringLiteral("ＭＳ ゴシック"));
            font.setPixelSize(12);
            return font;
        }
        return QVariant();
    default:
        return TableModel::data(index, role);
    }
}

QVariant AddressGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Columns().size())
        return TableModel::headerData(section, orientation, role);
    const Column &column = Columns().at(section);
    // Without a sort state the plain title is shown.
    return m_sort ? m_sort->title(column.field, column.title) : column.title;
}

Qt::ItemFlags AddressGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = TableModel::flags(index);
    // Read-only columns lose only the editable flag; the base model's other flags stay.
    if (index.column() >= 0 && index.column() < Columns().size() && Columns().at(index.column()).readOnly)
        flags &= ~Qt::ItemIsEditable;
    return flags;
}

bool AddressGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const RecordSet *set = recordSet();
    const QString field = fieldOfColumn(index.column());
    // A cell is known only with a list, a valid index, a mapped field and a row inside the list.
    const bool known = set && index.isValid() && !field.isEmpty() && index.row() < set->rowCount();
    // Both values are read before the base call, because afterwards the cell already holds the new
    // value.
    const QVariant before = known ? set->valueAt(index.row(), field) : QVariant();
    const QVariant lineNo = known ? set->valueAt(index.row(), QStringLiteral("LineNo")) : QVariant();
    const bool changed = TableModel::setData(index, value, role);
    // Only EditRole changes report, and cellChanged also needs a LineNo and a real difference.
    // Retyping the same text gives cellEdited alone.
    if (changed && role == Qt::EditRole) {
        emit cellEdited();
        if (known && !lineNo.isNull() && before != value)
            emit cellChanged(lineNo.toInt(), field, before, value);
    }
    return changed;
}
