/*
 * Adapts a RecordSet to a Qt table model. The set's reset, insert, remove and change signals are
 * passed on as the matching begin/end calls of the model. m_fieldOfColumn maps each model column
 * to a field index and is rebuilt on every reset. Reads go straight to the set by row and field. A
 * cell edit moves the set's current row, opens edit mode, sets the value and, with auto-post,
 * posts the row.
 */
#include "data/table_model.h"

TableModel::TableModel(RecordSet *set, QObject *parent)
    : QAbstractTableModel(parent)
{
    setRecordSet(set);
}

void TableModel::setRecordSet(RecordSet *set)
{
    // The whole switch is one model reset. The old set's connections are cut first, so its later
    // signals no longer reach this model.
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_set = set;
    if (set) {
        m_connections = {
            connect(set, &RecordSet::aboutToReset, this, [this] { beginResetModel(); }),
            connect(set, &RecordSet::reset, this,
                [this] {
                    // Columns are resolved again before the reset ends, because the new data may
                    // bring another field list.
                    resolveColumns();
                    endResetModel();
                }),
            connect(set, &RecordSet::rowAboutToBeInserted, this, [this](int pos) { beginInsertRows({}, pos, pos); }),
            connect(set, &RecordSet::rowInserted, this, [this] { endInsertRows(); }),
            connect(set, &RecordSet::rowAboutToBeRemoved, this, [this](int pos) { beginRemoveRows({}, pos, pos); }),
            connect(set, &RecordSet::rowRemoved, this, [this] { endRemoveRows(); }),
            connect(set, &RecordSet::rowChanged, this,
                [this](int pos) {
                    // With no columns there is no valid range to name, so no dataChanged is sent.
                    if (!m_fieldOfColumn.isEmpty())
                        emit dataChanged(index(pos, 0), index(pos, int(m_fieldOfColumn.size()) - 1));
                }),
            connect(set, &RecordSet::valuesChanged, this,
                [this] {
                    if (rowCount() > 0 && !m_fieldOfColumn.isEmpty())
                        emit dataChanged(index(0, 0), index(rowCount() - 1, int(m_fieldOfColumn.size()) - 1));
                }),
            connect(set, &QObject::destroyed, this,
                [this] {
                    // m_set is a QPointer and is already null here, so clearing the columns inside
                    // a reset leaves an empty model.
                    beginResetModel();
                    m_fieldOfColumn.clear();
                    endResetModel();
                }),
        };
    }
    resolveColumns();
    endResetModel();
}

void TableModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    m_columnNames = fieldNames;
    resolveColumns();
    endResetModel();
}

void TableModel::resolveColumns()
{
    m_fieldOfColumn.clear();
    if (!m_set)
        return;
    const FieldList &fields = m_set->fields();
    if (m_columnNames.isEmpty()) {
        for (int f = 0; f < fields.size(); ++f) {
            if (fields.at(f).visible)
                m_fieldOfColumn.append(f);
        }
        return;
    }
    // Names the set lacks are skipped, which can leave fewer columns; a name listed twice gives
    // two columns showing one field.
    for (const QString &name : std::as_const(m_columnNames)) {
        const int f = fields.indexOf(name);
        if (f >= 0)
            m_fieldOfColumn.append(f);
    }
}

int TableModel::columnOf(const QString &fieldName) const
{
    if (!m_set)
        return -1;
    // The first model column that shows the field, or -1 when no column does.
    return int(m_fieldOfColumn.indexOf(m_set->fieldIndex(fieldName)));
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_set ? 0 : m_set->rowCount();
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fieldOfColumn.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    const int f = fieldAt(index.column());
    // The row test covers an index made before the set lost rows.
    if (!m_set || f < 0 || index.row() >= m_set->rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // DisplayRole gives the formatted text; EditRole gives the raw value an editor starts
        // from.
        return m_set->displayText(index.row(), f);
    case Qt::EditRole:
        return m_set->valueAt(index.row(), f);
    case Qt::TextAlignmentRole:
        if (m_set->fields().at(f).isNumeric())
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Row headers count from one: section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    const int f = fieldAt(section);
    return m_set && f >= 0 ? QVariant(m_set->fields().at(f).caption()) : QVariant();
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int f = fieldAt(index.column());
    if (!m_set || f < 0)
        return flags;
    const FieldDef &def = m_set->fields().at(f);
    // A cell is editable only when neither the model nor the field is read-only and the field is
    // neither computed nor a Counter; setData tests these same flags.
    if (!m_readOnly && !def.readOnly && !def.isComputed() && def.type != FieldType::Counter)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Returns false so that setData can record, signal and refuse in one statement.
bool TableModel::refuse(const DataResult &result)
{
    m_lastError = result.message;
    emit editRefused(result.message);
    return false;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int f = fieldAt(index.column());
    if (role != Qt::EditRole || !m_set || f < 0 || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_lastError.clear();
    // The set edits its current row, so the row is moved first; if the move is refused, nothing is
    // changed.
    if (m_set->currentRow() != index.row()) {
        const DataResult moved = m_set->setCurrentRow(index.row());
        if (!moved)
            return refuse(moved);
    }
    // Remembered so that a refused value cancels only an edit this call opened. An edit that was
    // already in progress, or any edit while auto-post is off, keeps its earlier changes.
    const bool wasBrowsing = !m_set->isEditing();
    const DataResult editing = m_set->edit();
    if (!editing)
        return refuse(editing);
    const DataResult set = m_set->setValue(f, value);
    if (!set) {
        if (wasBrowsing && m_autoPost)
            m_set->cancel();
        return refuse(set);
    }
    // With auto-post off the change stays pending in the set until something posts or cancels it.
    if (m_autoPost) {
        const DataResult posted = m_set->post();
        if (!posted)
            return refuse(posted);
    }
    return true;
}
