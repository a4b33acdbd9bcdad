#pragma once
// Every row of a table as text, in the table's own order: equal texts mean equal tables.

#include "data/database.h"

#include <QSqlQuery>
#include <QString>

inline QString DumpTable(Database &db, const QString &table)
{
    QSqlQuery query = db.select(QStringLiteral("Select * From ") + table);
    if (!query.isActive())
        return QStringLiteral("(no table)");
    QString text;
    while (query.next()) {
        for (int c = 0; query.value(c).isValid(); ++c)
            text += query.value(c).toString() + u'\t';
        text += u'\n';
    }
    return text;
}
