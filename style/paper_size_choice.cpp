/*
 * EnvSizeDataset reads the EnvSize table sorted by paper name and writes inserts, updates and
 * deletes with its own SQL, finding the old row by all three column values. PaperSizesOf and
 * ShowPaperListRow turn the read rows into PaperSize values and position the list.
 * ActionSetEnvSize drives a choice: it reads the current style, shows the window through
 * showPaperWindow, reloads the paper sizes, asks ChoosePaper what changes, puts the style into
 * edit, assigns the columns and calls relayout.
 */
#include "style/paper_size_choice.h"

#include "data/database.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/style_rules.h"

namespace {

const QStringList PaperColumns = {QStringLiteral("EnveShu"), QStringLiteral("Tate"), QStringLiteral("Yoko")};
const QString PaperNameOrder = QStringLiteral("PaperName");

} // namespace

DataResult EditStyleWhenBrowsing(RecordSet &styles)
{
    // An inactive or empty style set has no current style to change.
    if (!styles.isActive() || styles.isEmpty())
        return DataResult::failure(QStringLiteral("書式が開いていません"));
    // A style already being changed stays in its edit; only a browsing one is put into edit.
    return styles.isEditing() ? DataResult::success() : styles.edit();
}

EnvSizeDataset::EnvSizeDataset(Database *db, QObject *parent)
    : Dataset(db, parent)
{
    setSql(EnvelopeSizeQSql);
    setTable(QStringLiteral("EnvSize"));
    setFieldDefs({FieldDef::text(QStringLiteral("EnveShu"), 50, QStringLiteral("用紙")),
        FieldDef::of(QStringLiteral("Tate"), FieldType::Int32, QStringLiteral("縦")),
        FieldDef::of(QStringLiteral("Yoko"), FieldType::Int32, QStringLiteral("横"))});
    // The list reads 角形2号 before 角形20号: numbers in the names count as numbers.
    addIndex(PaperNameOrder, QStringLiteral("EnveShu:K"));
    setActiveIndex(PaperNameOrder);
}

QVariantMap EnvSizeDataset::paramsOf(const QVariantList &values, const QString &prefix) const
{
    QVariantMap params;
    // Parameters are named prefix + column ("nTate", "oTate"), so new and old values can share one
    // parameter map.
    for (const QString &column : PaperColumns)
        params.insert(prefix + column, values.value(fieldIndex(column)));
    return params;
}

DataResult EnvSizeDataset::storeInsert(QVariantList &values)
{
    const SqlResult result = database()->exec(
        QStringLiteral("INSERT INTO EnvSize (EnveShu, Tate, Yoko) VALUES (:nEnveShu, :nTate, :nYoko)"),
        paramsOf(values, QStringLiteral("n")));
    return result ? DataResult::success() : DataResult::failure(result.error);
}

namespace {

// The row as it was read; a null column matches only a null.
QString whereOldRow(const QVariantMap &old)
{
    QStringList terms;
    for (const QString &column : PaperColumns) {
        // SQL "= NULL" never matches, so a null old value becomes "IS NULL" with no placeholder,
        // e.g. "EnveShu IS NULL AND Tate = :oTate AND Yoko = :oYoko".
        const QVariant value = old.value(u'o' + column);
        terms.append(value.isNull() ? QString(column + QStringLiteral(" IS NULL"))
                                    : QString(column + QStringLiteral(" = :o") + column));
    }
    return terms.join(QStringLiteral(" AND "));
}

QVariantMap withoutNulls(QVariantMap params)
{
    for (auto it = params.begin(); it != params.end();) {
        // Null old values are dropped because whereOldRow wrote no placeholder for them; only "o"
        // keys are removed, so a null new value is still bound.
        if (it.key().startsWith(u'o') && it.value().isNull())
            it = params.erase(it);
        else
            ++it;
    }
    return params;
}

} // namespace

DataResult EnvSizeDataset::storeUpdate(const QVariantList &before, QVariantList &values)
{
    QVariantMap params = paramsOf(values, QStringLiteral("n"));
    const QVariantMap old = paramsOf(before, QStringLiteral("o"));
    // The "n" and "o" keys never collide, so merging keeps both sets.
    params.insert(old);
    const SqlResult result
        = database()->exec(QStringLiteral("UPDATE EnvSize SET EnveShu = :nEnveShu, Tate = :nTate, Yoko = :nYoko WHERE ")
                + whereOldRow(old),
            withoutNulls(params));
    if (!result)
        return DataResult::failure(result.error);
    // Zero rows means no row still holds the read values, so another user changed or deleted it;
    // every row holding those same three values matches the condition.
    if (result.rowsAffected == 0)
        return DataResult::failure(QStringLiteral("この行は他のユーザーによって変更または削除されています"));
    return DataResult::success();
}

DataResult EnvSizeDataset::storeDelete(const QVariantList &values)
{
    const QVariantMap old = paramsOf(values, QStringLiteral("o"));
    const SqlResult result
        = database()->exec(QStringLiteral("DELETE FROM EnvSize WHERE ") + whereOldRow(old), withoutNulls(old));
    return result ? DataResult::success() : DataResult::failure(result.error);
}

QList<PaperSize> PaperSizesOf(const RecordSet &sizes)
{
    QList<PaperSize> papers;
    const int shu = sizes.fieldIndex(QStringLiteral("EnveShu"));
    const int tate = sizes.fieldIndex(QStringLiteral("Tate"));
    const int yoko = sizes.fieldIndex(QStringLiteral("Yoko"));
    for (int pos = 0; pos < sizes.rowCount(); ++pos)
        papers.append(
            {sizes.valueAt(pos, shu).toString(), sizes.valueAt(pos, tate).toInt(), sizes.valueAt(pos, yoko).toInt()});
    return papers;
}

int ShowPaperListRow(RecordSet &sizes, double height, double width)
{
    const int row = PaperRowForStyle(PaperSizesOf(sizes), height, width);
    // An empty list (-1) leaves the current row as it is.
    if (row >= 0)
        sizes.setCurrentRow(row);
    return row;
}

PaperSizeChoice::PaperSizeChoice(TAtenaDB &atena, StyleRules &rules)
    : m_atena(atena)
    , m_rules(rules)
{
}

PaperSizeChoice::Result PaperSizeChoice::ActionSetEnvSize()
{
    Dataset *styles = m_atena.EnvelopeStyleQ;
    if (!styles || !styles->isActive() || styles->isEmpty())
        return {Outcome::Failed, QStringLiteral("書式が開いていません")};
    // Read before the window opens; ChoosePaper compares the choice with this size and name.
    const EnvelopeStyleRecord before = m_rules.CurrentStyle();

    // Without a window callback the action counts as cancelled.
    if (!showPaperWindow)
        return {Outcome::Cancelled, {}};
    const PaperWindowResult chosen = showPaperWindow(before.EnveloHeight, before.EnveloWidth);
    // The paper list may have been edited in the window.
    m_rules.ReloadPaperSizes();
    styles->refreshCalculated();
    if (!chosen.ok)
        return {Outcome::Cancelled, {}};
    // Only a confirmed choice replaces the remembered one, so Katasiki() keeps the last real
    // choice.
    m_last = chosen;

    const std::optional<PaperChange> change
        = ChoosePaper(before, {chosen.TateSize, chosen.YokoSize, chosen.Katasiki}, m_rules.TakenStyleNames());
    if (!change)
        return {Outcome::Unchanged, {}};

    // The style is put into edit only once something will change, so an unchanged choice leaves it
    // browsing.
    const DataResult editing = EditStyleWhenBrowsing(*styles);
    if (!editing)
        return {editing.refused() ? Outcome::Refused : Outcome::Failed, editing.message};
    QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("EnveloHeight"), change->EnveloHeight},
        {QStringLiteral("EnveloWidth"), change->EnveloWidth},
        {QStringLiteral("Hagaki"), change->Hagaki},
    };
    if (change->EnvelopeName)
        values.append({QStringLiteral("EnvelopeName"), *change->EnvelopeName});
    // Columns are set in order; a refusal stops the loop and leaves the earlier columns already
    // assigned in the edit.
    for (const auto &[column, value] : values) {
        const DataResult assigned = styles->setValue(column, value);
        if (!assigned)
            return {Outcome::Refused, assigned.message};
    }
    // The relayout callback is optional and runs only after every value was accepted.
    if (relayout)
        relayout();
    return {Outcome::Changed, {}};
}
