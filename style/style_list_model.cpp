/*
 * Supplies the column lists of the two style grids and a read-only table model over EnvelopeStyleQ
 * that adds a usage background and captions with sort arrows. Captions come from m_captions when
 * one is set, else from the field's own caption, and always pass through CaptionWithArrow with the
 * arrow that m_arrows keeps by field name. A title click goes to ResortStyleList; only a
 * successful sort stores the new arrow and repaints that header.
 */
#include "style/style_list_model.h"

#include "common/color_settings.h"
#include "data/record_set.h"
#include "datamodule/atena_db.h"

#include <QBrush>

QStringList StyleGridColumns()
{
    return {QStringLiteral("EnvelopeName"), QStringLiteral("EnveloHeight"), QStringLiteral("EnveloWidth"),
        QStringLiteral("ColCount"), QStringLiteral("RowCount"), QStringLiteral("UserName")};
}

QStringList StyleListWindowColumns()
{
    return {QStringLiteral("EnvelopeName"), QStringLiteral("NumOfCut"), QStringLiteral("EnveloHeight"),
        QStringLiteral("EnveloWidth"), QStringLiteral("ColCount"), QStringLiteral("RowCount"),
        QStringLiteral("TopMargin"), QStringLiteral("BottomMargin"), QStringLiteral("LeftMargin"),
        QStringLiteral("RightMargin"), QStringLiteral("ColumnSpace"), QStringLiteral("UserName"),
        QStringLiteral("RegisteredDate"), QStringLiteral("LastUseDateTime"), QStringLiteral("LastUserName"),
        QStringLiteral("Fixed"), QStringLiteral("Private")};
}

StyleListModel::StyleListModel(TAtenaDB &atena, StyleRules &rules, QObject *parent)
    : TableModel(atena.EnvelopeStyleQ, parent)
    , m_atena(atena)
    , m_rules(rules)
{
    setReadOnly(true);
}

void StyleListModel::setCaption(const QString &fieldName, const QString &caption)
{
    m_captions.insert(fieldName, caption);
    // Only a field that has a column in the grid (column >= 0) triggers a header repaint; for any
    // other field the caption is just stored for later.
    if (const int column = columnOf(fieldName); column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

QString StyleListModel::fieldNameAt(int column) const
{
    const int f = fieldAt(column);
    // The name is empty when there is no record set or the column maps to no field; every caller
    // treats an empty name as no field and stops there.
    return recordSet() && f >= 0 ? recordSet()->fields().at(f).name : QString();
}

TitleArrow StyleListModel::arrowAt(int column) const
{
    return m_arrows.value(fieldNameAt(column), TitleArrow::None);
}

QString StyleListModel::captionAt(int column) const
{
    const QString name = fieldNameAt(column);
    if (name.isEmpty())
        return {};
    QString caption = m_captions.value(name);
    // A caption set to empty text counts as unset, so the field's own caption shows instead.
    if (caption.isEmpty())
        caption = recordSet()->fields().at(fieldAt(column)).caption();
    return CaptionWithArrow(caption, m_arrows.value(name, TitleArrow::None));
}

QVariant UsageBackground(const RecordSet &rows, int row)
{
    const QDateTime lastUse = rows.valueAt(row, QStringLiteral("LastUseDateTime")).toDateTime();
    if (const std::optional<QColor> colour = UsageColor(lastUse))
        return QBrush(*colour);
    // An invalid QVariant lets the view fall back to its default background.
    return {};
}

StyleListResort StyleListModel::titleClicked(int column)
{
    const QString name = fieldNameAt(column);
    if (name.isEmpty())
        return {};
    // The arrow before the click is the stored one, None for a title never clicked;
    // ResortStyleList picks the next one.
    const StyleListResort outcome = ResortStyleList(m_atena, m_rules, name, m_arrows.value(name, TitleArrow::None));
    // On failure the arrow is not stored, so the title keeps the arrow that matches the order
    // still in effect; the outcome still carries the error for the caller.
    if (outcome.sorted) {
        m_arrows.insert(name, outcome.arrow);
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    return outcome;
}

QVariant StyleListModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && index.isValid() && recordSet()) {
        // Selected rows take the view's highlight over this.
        return UsageBackground(*recordSet(), index.row());
    }
    // Only the background role is overridden; every other role, display text included, comes from
    // TableModel.
    return TableModel::data(index, role);
}

QVariant StyleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is replaced; vertical headers and other roles fall through to
    // TableModel.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return captionAt(section);
    return TableModel::headerData(section, orientation, role);
}
