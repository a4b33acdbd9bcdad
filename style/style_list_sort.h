#pragma once
// Re-sorting a style list by its column titles. A click on a title cycles ascending ("↓"),
// descending ("↑") and unsorted; clicking several titles sorts by them in the order of the
// clicks. The sort lives in the list query's ORDER BY clause; the arrows live in the titles.

#include "data/record_set.h"

#include <QString>

class Dataset;
class StyleRules;
class TAtenaDB;

enum class TitleArrow { None, Ascending, Descending };

// The title arrows as the grids show them: "↓" ascending, "↑" descending, appended.
TitleArrow TitleArrowOf(const QString &caption);
QString CaptionWithoutArrow(const QString &caption);
QString CaptionWithArrow(const QString &caption, TitleArrow arrow);

// The sort key of a list column, lower-cased: the column name, "colcount * rowcount" for the
// labels per sheet (NumOfCut), and empty for any other calculated or lookup column, which
// cannot be sorted in the query.
QString StyleListSortKey(const RecordSet &styles, const QString &fieldName);

struct StyleSortStep
{
    QString orderClause; // the new ORDER BY clause
    TitleArrow arrow = TitleArrow::None; // the clicked title's new arrow
};

// One title click: queryText is the list's current query, listOrder its own sort clause
// (EnvSort0), key the column's sort key and arrow the title's arrow before the click.
StyleSortStep NextStyleListSort(
    const QString &queryText, const QString &listOrder, const QString &key, TitleArrow arrow);

// Runs a list dataset again as selection + orderClause (two lines) and returns to the row with
// the same ID. When the new query does not open, the previous query is opened again, the same
// row made current, and the failure returned.
DataResult ApplyListOrder(Dataset &rows, const QString &selection, const QString &orderClause);

// Runs EnvelopeStyleQ again as selection (EnvSQL1) + orderClause and returns to the style that
// was current, with the list's reactions quiet meanwhile. When the new query does not open, the
// previous query is opened again, the same style made current, and the failure returned.
DataResult ApplyStyleListOrder(TAtenaDB &atena, StyleRules &rules, const QString &orderClause);

struct StyleListResort
{
    bool sorted = false; // false: the column cannot be sorted, or the new query failed
    TitleArrow arrow = TitleArrow::None; // the title's arrow afterwards (unchanged on failure)
    QString queryText; // the list's query afterwards
    QString error; // why the new query failed
};

// A click on the title of fieldName whose caption carries `arrow`.
StyleListResort ResortStyleList(TAtenaDB &atena, StyleRules &rules, const QString &fieldName, TitleArrow arrow);
