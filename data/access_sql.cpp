#include "data/access_sql.h"

QStringList TranslateAccessSql(const QString &accessSql, SqlDialect)
{
    return {accessSql};
}
