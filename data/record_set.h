#pragma once
// What the query datasets (Dataset) and the memory tables (MemTable) share: rows with typed
// columns, a current row, browse/edit/insert state, row hooks that may refuse a change,
// per-column range limits, calculated columns, a filter and named orders.
//
// Positions (currentRow(), value(pos, …), the signals) count the rows as shown, with the
// filter and the active order applied.

#include "data/field_def.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class Dialogs;
class RecordSet;

enum class DatasetState { Inactive, Browse, Edit, Insert };

struct DataResult
{
    enum class Status { Ok, Refused, Failed };
    Status status = Status::Ok;
    QString message; // empty when a hook refused silently

    bool ok() const { return status == Status::Ok; }
    bool refused() const { return status == Status::Refused; }
    explicit operator bool() const { return ok(); }

    static DataResult success() { return {}; }
    static DataResult refusal(const QString &message = {}) { return {Status::Refused, message}; }
    static DataResult failure(const QString &message) { return {Status::Failed, message}; }
};

// A row's values by column, handed to calculation callbacks and filter predicates.
class RecordRef
{
public:
    RecordRef(const FieldList &fields, QVariantList &values)
        : m_fields(fields)
        , m_values(values)
    {
    }

    const FieldList &fields() const { return m_fields; }
    QVariant value(int field) const { return m_values.value(field); }
    QVariant value(const QString &name) const { return value(m_fields.indexOf(name)); }
    // Converted to the column's type (a value that does not fit becomes null); no hooks and no
    // range limits apply: this is how calculation rules fill their columns.
    void setValue(int field, const QVariant &value);
    void setValue(const QString &name, const QVariant &value) { setValue(m_fields.indexOf(name), value); }

private:
    const FieldList &m_fields;
    QVariantList &m_values;
};

// Row hooks. A "before" hook returning false refuses the step: the row and the state stay as
// they were (a hook that wants to tell the user shows its own message). Unset hooks allow.
struct DatasetHooks
{
    using Check = std::function<bool(RecordSet &)>;
    using Notify = std::function<void(RecordSet &)>;

    Check beforeInsert;
    Check beforeEdit;
    Check beforePost;
    Check beforeDelete;
    Notify afterInsert; // the new row holds its defaults; the place to set further values
    Notify afterEdit;
    Notify afterPost;
    Notify afterCancel;
    Notify afterDelete;
    Notify afterScroll; // the current row changed (also after open, insert, delete, refresh)
    Notify afterOpen;
    Notify beforeClose;
};

class RecordSet : public QObject
{
    Q_OBJECT
public:
    using RowCallback = std::function<void(RecordRef &)>;
    using RowPredicate = std::function<bool(const RecordRef &)>;
    enum class PendingRows { Recalculate, Keep };
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit RecordSet(QObject *parent = nullptr);
    ~RecordSet() override;

    DatasetHooks hooks;

    // Columns.
    const FieldList &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const { return m_fields.indexOf(name); }
    const FieldDef *field(const QString &name) const;
    // Range limits of a numeric column, changeable at any time (0 and 0: no limit).
    bool setFieldRange(const QString &name, double minValue, double maxValue);

    // Life cycle. Closing drops the rows (and a pending change) but keeps columns, orders,
    // filter and hooks.
    DataResult open();
    void close();
    DatasetState state() const { return m_state; }
    bool isActive() const { return m_state != DatasetState::Inactive; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }

    // Navigation. Moving away from a pending change posts it first; when that fails the
    // current row stays and the failure is returned.
    int rowCount() const { return int(m_view.size()); }
    int recordCount() const { return int(m_rows.size()); } // all rows, filter ignored
    bool isEmpty() const { return m_view.isEmpty(); }
    int currentRow() const { return positionOf(m_cur); }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    DataResult first();
    DataResult last();
    DataResult next();
    DataResult prior();
    DataResult setCurrentRow(int pos);
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});
    int findRow(const RowPredicate &predicate, int fromPos = 0) const;

    // Values of the current row, or of the row at a position.
    QVariant value(int field) const;
    QVariant value(const QString &name) const { return value(fieldIndex(name)); }
    QVariant valueAt(int pos, int field) const;
    QVariant valueAt(int pos, const QString &name) const { return valueAt(pos, fieldIndex(name)); }
    QString displayText(int pos, int field) const;

    // Changes. Edit on an empty set inserts, as the grids expect.
    DataResult edit();
    DataResult insert(); // before the current row
    DataResult append(); // after the last row
    // Refused (message set, value unchanged) when the value is outside the column's limits or
    // does not fit its type; the message also goes to the dialogs when they are set.
    DataResult setValue(int field, const QVariant &value);
    DataResult setValue(const QString &name, const QVariant &value);
    DataResult post();
    DataResult cancel();
    DataResult deleteRow();
    // Posts a pending change; success when there is none.
    DataResult checkBrowseMode();

    // Orders. Field lists are ";"-separated; a field may carry ":D" (descending) or ":N"
    // (ignoring letter case) or ":K" (runs of digits compared as numbers, so 角形2号 comes before
    // 角形20号), as in "TouchTime:D". Rows with equal keys keep their order.
    DataResult addIndex(const QString &name, const QString &fields, const QString &descFields = {},
        const QString &caseInsensitiveFields = {});
    bool removeIndex(const QString &name);
    bool hasIndex(const QString &name) const;
    QStringList indexNames() const;
    DataResult setActiveIndex(const QString &name); // empty: the order in which rows were added
    QString activeIndex() const { return m_activeIndex; }

    // Filter: a predicate over the row's values; it applies while filtering is on.
    void setFilterPredicate(const RowPredicate &predicate);
    DataResult setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // Calculated and lookup columns: computed by this callback when a row is shown or read.
    void setCalcFields(const RowCallback &callback);
    // Forgets every computed value (after a lookup source changed).
    void refreshCalculated();
    // Internal-calculated columns: the calculation rule runs whenever a row is posted. While it
    // is switched off the rows written are remembered, and switching it on computes them.
    void setCalculationRule(const RowCallback &rule);
    void setCalculationEnabled(bool on, PendingRows pending = PendingRows::Recalculate);
    // Runs the calculation rule over every row again (after what the rule reads has changed).
    void recalculateAll();
    bool isCalculationEnabled() const { return m_calcEnabled; }

    // Bulk changes: no signals in between, one reset at the end; orders and the filter are
    // applied again at the end (rows posted meanwhile stay where they were until then).
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

    // Where refused values are reported to the user (none by default).
    void setDialogs(Dialogs *dialogs) { m_dialogs = dialogs; }
    Dialogs *dialogs() const { return m_dialogs; }

signals:
    void stateChanged(DatasetState state);
    void currentChanged(int pos);
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int pos);
    void rowInserted(int pos);
    void rowAboutToBeRemoved(int pos);
    void rowRemoved(int pos);
    void rowChanged(int pos);
    void valuesChanged(); // computed values of every row may differ

protected:
    struct Row
    {
        QVariantList values;
        bool calcValid = false; // computed columns are up to date
        bool calcPending = false; // written while the calculation rule was off
    };

    // The source fills m_fields and m_rows when the set is opened.
    virtual DataResult doOpen() = 0;
    // Writing through to the source; the memory tables need none.
    virtual DataResult storeInsert(QVariantList &values);
    virtual DataResult storeUpdate(const QVariantList &before, QVariantList &values);
    virtual DataResult storeDelete(const QVariantList &values);

    Row newRow() const;
    DataResult startInsert(bool atEnd);
    // Replaces every row (refresh, load), re-applying filter and order; keeps the set's state.
    void replaceRows(std::vector<Row> rows);
    // Discards a pending change without hooks (refresh, load).
    void dropPendingChange();
    void setFieldList(const QList<FieldDef> &defs);
    void setState(DatasetState state);
    void moveTo(int rowIndex, bool runScrollHook);
    void notifyReset();
    int rowIndexAt(int pos) const { return pos >= 0 && pos < m_view.size() ? m_view.at(pos) : -1; }

    FieldList m_fields;
    mutable std::vector<Row> m_rows;

private:
    struct IndexField
    {
        int field;
        bool descending;
        bool caseInsensitive;
        bool numbersAsNumbers = false;
    };
    struct Index
    {
        QString name;
        QStringList fieldNames;
        QStringList descNames;
        QStringList caseNames;
        QStringList numberNames; // ":K": digit runs compared as numbers
        QList<IndexField> keys; // resolved against the current columns
    };

    const QVariant &rowValue(int rowIndex, int field) const;
    void ensureCalculated(int rowIndex) const;
    void runCalculationRule(Row &row);
    void afterRecalculation();
    int positionOf(int rowIndex) const;
    bool rowVisible(int rowIndex) const;
    bool rowLess(int a, int b) const;
    bool rowLess(int a, int b, const Index *index) const;
    const Index *currentIndex() const;
    void resolveIndexes();
    void rebuildView();
    void repositionCurrent();
    void insertRowAt(int pos, int rowIndex, Row row);
    void removeRowAt(int pos);
    DataResult applyViewChange(const std::function<DataResult()> &change);
    DataResult navigate(int pos, bool setBof, bool setEof);
    void settleCurrent(int pos);
    void emitRowChanged(int rowIndex);
    bool signalsOn() const { return m_updateDepth == 0; }

    DatasetState m_state = DatasetState::Inactive;
    QList<int> m_view; // position → row index
    mutable std::vector<int> m_posOf; // row index → position, -1 when hidden
    mutable bool m_posDirty = true;
    int m_cur = -1; // row index of the current row
    bool m_bof = true;
    bool m_eof = true;
    QVariantList m_editOriginal;

    QList<Index> m_indexes;
    QString m_activeIndex;
    RowPredicate m_filterPredicate;
    bool m_filtered = false;

    RowCallback m_calcFields;
    RowCallback m_calcRule;
    bool m_calcEnabled = true;

    int m_updateDepth = 0;
    bool m_updateStatePending = false;
    int m_updateCurrentBefore = -1;
    Dialogs *m_dialogs = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RecordSet::LocateOptions)
