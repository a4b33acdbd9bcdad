#pragma once
// Shows a Dataset or a MemTable in a grid: one model row per row as shown (filter and order
// applied), one model column per chosen field, captions from the column labels and texts in
// the columns' display formats. Editing a cell edits the row through the set, so hooks and
// range limits apply; a refused change leaves the cell as it was and is reported.

#include "data/record_set.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TableModel(RecordSet *set = nullptr, QObject *parent = nullptr);

    void setRecordSet(RecordSet *set);
    RecordSet *recordSet() const { return m_set; }

    // The fields shown, by name; empty: every visible field in order.
    void setColumns(const QStringList &fieldNames);
    QStringList columns() const { return m_columnNames; }
    int fieldAt(int column) const { return m_fieldOfColumn.value(column, -1); }
    int columnOf(const QString &fieldName) const;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // Post after each changed cell (the memory tables commit each change at once); on by default.
    void setAutoPost(bool on) { m_autoPost = on; }
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A cell change was refused or failed; the message is empty when a hook refused silently.
    void editRefused(const QString &message);

private:
    void resolveColumns();
    bool refuse(const DataResult &result);

    QPointer<RecordSet> m_set;
    QStringList m_columnNames;
    QList<int> m_fieldOfColumn;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_autoPost = true;
    QString m_lastError;
};
