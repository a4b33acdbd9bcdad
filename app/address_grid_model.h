#pragma once
// The address list as the main window's grid shows it: the eleven columns with their titles
// (and the sort arrows), read-only derived columns, the grey line-number column and the pale
// pink barcode cell of rows whose barcode could not be built.

#include "app/address_list.h"
#include "data/table_model.h"

#include <QColor>

class AddressGridModel : public TableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
        int width; // 0: the grid's default width
        bool readOnly;
    };
    static const QList<Column> &Columns();
    // Background of a barcode cell with an error word: red 254, green 218, blue 251.
    static QColor ErrorColor() { return QColor(254, 218, 251); }

    explicit AddressGridModel(RecordSet *list = nullptr, QObject *parent = nullptr);

    // The title-click state whose arrows the titles show.
    void setTitleSort(const AddressList::TitleSort *sort) { m_sort = sort; }
    void titlesChanged();
    QString fieldOfColumn(int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A cell was changed in the grid.
    void cellEdited();
    // The same change in detail, for undoing it: the row by its LineNo, the field, the values.
    void cellChanged(int lineNo, const QString &field, const QVariant &before, const QVariant &after);

private:
    const AddressList::TitleSort *m_sort = nullptr;
};
