#pragma once
// A dataset over one query of the shared database: the rows of a SELECT (with named
// parameters such as :ID), a current row, and changes written back to one base table by its
// key column. Inserting reads the counter value back.
//
// The base table is named explicitly (setTable); statements are Access SQL and go through the
// database's translator. Every value is bound as a parameter.

#include "data/record_set.h"

#include <QPointer>
#include <QVariantMap>

class Database;

// A post of a row that another client changed (or deleted) after this one read it.
inline const QString RowChangedElsewhereMessage
    = QStringLiteral("この行は読み込んだ後に他の人が変更しています。変更は保存されませんでした。\r\n"
                     "一覧を読み込み直してから、もう一度編集してください");

class Dataset : public RecordSet
{
    Q_OBJECT
public:
    explicit Dataset(Database *db = nullptr, QObject *parent = nullptr);

    void setDatabase(Database *db) { m_db = db; }
    Database *database() const { return m_db; }

    QString sql() const { return m_sql; }
    // An open dataset is closed first, as changing the text of a query does.
    void setSql(const QString &sql);

    QString table() const { return m_table; }
    void setTable(const QString &table) { m_table = table; }
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &name) { m_keyField = name; }
    // A column that every post changes (such as the time of the last change): an update is
    // stored only while the base table still holds the value this dataset read, and is
    // otherwise refused with RowChangedElsewhereMessage, so that one client does not silently
    // overwrite another's change. Empty (the default): no such check.
    QString versionField() const { return m_versionField; }
    void setVersionField(const QString &name) { m_versionField = name; }

    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &params) { m_params = params; }
    void setParam(const QString &name, const QVariant &value) { m_params.insert(name, value); }
    QVariant param(const QString &name) const { return m_params.value(name); }

    // Declared columns: the type, caption, default, format and limits of result columns (found
    // by name, ignoring case), and calculated or lookup columns, which follow the result
    // columns. Result columns not declared take their type from the base table's declaration.
    void setFieldDefs(const QList<FieldDef> &defs) { m_declared = defs; }
    QList<FieldDef> fieldDefs() const { return m_declared; }

    // Master-detail: the parameter takes the master's column value, and an open detail runs its
    // query again whenever that value changes (a pending change of the detail is posted first,
    // and dropped when posting fails).
    void setMasterLink(RecordSet *master, const QString &masterField, const QString &paramName);
    void clearMasterLink();

    // Runs the query again and returns to the row with the same key (else the same position).
    DataResult refresh();

protected:
    DataResult doOpen() override;
    DataResult storeInsert(QVariantList &values) override;
    DataResult storeUpdate(const QVariantList &before, QVariantList &values) override;
    DataResult storeDelete(const QVariantList &values) override;

private:
    DataResult runQuery(QList<FieldDef> *fields, std::vector<Row> *rows);
    QHash<QString, FieldDef> baseTableColumns() const;
    QString spelling(const QString &name) const;
    void followMaster();
    QVariant masterValue() const;
    QVariant toDbValue(const FieldDef &field, const QVariant &value) const;
    DataResult checkWritable() const;
    bool inBaseTable(const FieldDef &field) const;
    DataResult notInTable(const FieldDef &field) const;
    DataResult checkVersion(const QVariantList &before, int key, int version) const;

    Database *m_db = nullptr;
    QString m_sql;
    QString m_table;
    QString m_keyField = QStringLiteral("ID");
    QString m_versionField;
    QVariantMap m_params;
    QList<FieldDef> m_declared;
    QStringList m_tableColumns; // columns of the base table found at open (empty: unknown)

    QPointer<RecordSet> m_master;
    QString m_masterField;
    QString m_masterParam;
    QList<QMetaObject::Connection> m_masterConnections;
};
