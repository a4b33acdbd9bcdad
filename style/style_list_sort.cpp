/*
 * Cycles a column title through ascending, descending and unsorted by rewriting the ORDER BY
 * clause of the list query and reopening the dataset. NextStyleListSort works on text alone: it
 * takes the current clause out of the query, treats the list's own order as none, and appends,
 * flips or removes "key asc/desc". ApplyListOrder reopens with selection plus that clause, returns
 * to the row with the same ID, and reopens the previous SQL when the new one fails.
 * ResortStyleList ties these together for EnvelopeStyleQ with the StyleRules reactions suspended
 * meanwhile.
 */
#include "style/style_list_sort.h"

#include "datamodule/atena_db.h"
#include "style/style_rules.h"

namespace {

const QChar AscendingArrow = u'↓';
const QChar DescendingArrow = u'↑';

// Reopens the list with text and goes back to the style with that ID (else the first row).
DataResult reopen(Dataset &styles, const QString &text, const QVariant &id)
{
    styles.close();
    styles.setSql(text);
    const DataResult opened = styles.open();
    // Locate runs only after a successful open and its result is not checked, so an ID no longer
    // in the list leaves the cursor where open put it.
    if (opened && id.isValid() && !id.isNull())
        styles.locate(QStringLiteral("ID"), id);
    return opened;
}

} // namespace

TitleArrow TitleArrowOf(const QString &caption)
{
    if (caption.endsWith(AscendingArrow))
        return TitleArrow::Ascending;
    if (caption.endsWith(DescendingArrow))
        return TitleArrow::Descending;
    return TitleArrow::None;
}

QString CaptionWithoutArrow(const QString &caption)
{
    // Only one trailing arrow is removed: "名前↓" gives "名前", and "名前" comes back unchanged.
    return TitleArrowOf(caption) == TitleArrow::None ? caption : caption.chopped(1);
}

QString CaptionWithArrow(const QString &caption, TitleArrow arrow)
{
    // Any arrow already on the caption is stripped first, so applying an arrow again never stacks
    // two.
    const QString plain = CaptionWithoutArrow(caption);
    switch (arrow) {
    case TitleArrow::Ascending:
        return plain + AscendingArrow;
    case TitleArrow::Descending:
        return plain + DescendingArrow;
    case TitleArrow::None:
        break;
    }
    return plain;
}

QString StyleListSortKey(const RecordSet &styles, const QString &fieldName)
{
    const FieldDef *field = styles.field(fieldName);
    if (!field)
        return {};
    // NumOfCut is checked before isComputed so that it sorts by the product expression instead of
    // being refused as a calculated column.
    if (field->name.compare(QStringLiteral("NumOfCut"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("colcount * rowcount");
    if (field->isComputed())
        return {};
    return field->name.toLower();
}

StyleSortStep NextStyleListSort(
    const QString &queryText, const QString &listOrder, const QString &key, TitleArrow arrow)
{
    const QString k = key.toLower();
    // The current sort clause; the list's own order counts as none, so that the first click
    // replaces it instead of refining it.
    QString o = AnalyseStyleListQuery(queryText).EnvSort0;
    if (o == listOrder.trimmed())
        o.clear();

    StyleSortStep step;
    switch (arrow) {
    // Flips this key from asc to desc in place, keeping its position among the keys: "order by
    // envelopename asc, username asc" with key username becomes "order by envelopename asc,
    // username desc".
    case TitleArrow::Ascending:
        step.arrow = TitleArrow::Descending;
        step.orderClause = o;
        step.orderClause.replace(k + QStringLiteral(" asc"), k + QStringLiteral(" desc"), Qt::CaseInsensitive);
        break;
    // Removes the key from wherever it stands: first of several loses "k desc,", a sole key goes
    // back to listOrder, a later key loses ", k desc". E.g. "order by envelopename asc, username
    // desc" becomes "order by envelopename asc".
    case TitleArrow::Descending: {
        step.arrow = TitleArrow::None;
        const QString desc = k + QStringLiteral(" desc");
        if (o.contains(QStringLiteral("order by ") + desc + u',', Qt::CaseInsensitive)) {
            step.orderClause = o;
            step.orderClause.remove(desc + u',', Qt::CaseInsensitive);
        } else if (o.contains(QStringLiteral("order by ") + desc, Qt::CaseInsensitive)) {
            step.orderClause = listOrder;
        } else if (o.contains(QStringLiteral(", ") + desc, Qt::CaseInsensitive)) {
            step.orderClause = o;
            step.orderClause.remove(QStringLiteral(", ") + desc, Qt::CaseInsensitive);
        }
        break;
    }
    // Appends the key as the last sort key: with no clause "order by username asc", otherwise
    // "order by envelopename asc, username asc".
    case TitleArrow::None:
        step.arrow = TitleArrow::Ascending;
        step.orderClause
            = (o.isEmpty() ? QStringLiteral("order by ") : o + QStringLiteral(", ")) + k + QStringLiteral(" asc");
        break;
    }
    // A step that leaves no clause, such as a key not found in o or an ascending flip of an empty
    // o, falls back to the list's own order.
    if (step.orderClause.trimmed().isEmpty())
        step.orderClause = listOrder;
    return step;
}

DataResult ApplyListOrder(Dataset &rows, const QString &selection, const QString &orderClause)
{
    const QString previous = rows.sql();
    // The ID is read before reopen closes the dataset; an inactive dataset has no row to return
    // to.
    const QVariant id = rows.isActive() ? rows.value(QStringLiteral("ID")) : QVariant();
    DataResult result = reopen(rows, selection + QStringLiteral("\r\n") + orderClause, id);
    // The fallback's own result is ignored: the caller gets the failure of the new clause while
    // the dataset runs the old SQL again.
    if (!result)
        reopen(rows, previous, id);
    return result;
}

DataResult ApplyStyleListOrder(TAtenaDB &atena, StyleRules &rules, const QString &orderClause)
{
    // The earlier state is restored rather than cleared, so a caller that had already suspended
    // reactions keeps them suspended.
    const bool wasSuspended = rules.reactionsSuspended();
    rules.setReactionsSuspended(true);
    const DataResult result = ApplyListOrder(*atena.EnvelopeStyleQ, atena.EnvSQL1, orderClause);
    rules.setReactionsSuspended(wasSuspended);
    return result;
}

StyleListResort ResortStyleList(TAtenaDB &atena, StyleRules &rules, const QString &fieldName, TitleArrow arrow)
{
    Dataset &styles = *atena.EnvelopeStyleQ;
    StyleListResort outcome;
    outcome.arrow = arrow;
    // Filled before any early return, so a refused click still reports the query in effect.
    outcome.queryText = styles.sql();
    const QString key = StyleListSortKey(styles, fieldName);
    // A pending change would be lost by reopening; the grid is disabled meanwhile anyway.
    if (key.isEmpty() || !styles.isActive() || styles.isEditing())
        return outcome;
    const StyleSortStep step = NextStyleListSort(styles.sql(), atena.EnvSort0, key, arrow);
    const DataResult applied = ApplyStyleListOrder(atena, rules, step.orderClause);
    // Read again after the apply: on failure this is the restored previous SQL, on success the new
    // one.
    outcome.queryText = styles.sql();
    if (!applied) {
        // The title keeps its arrow: the list is still sorted as it was.
        outcome.error = applied.message;
        return outcome;
    }
    outcome.sorted = true;
    outcome.arrow = step.arrow;
    return outcome;
}
