/*
 * Shows the Signature record set read-only, colouring each row's background through
 * UsageBackground. Horizontal captions carry the sort arrow remembered for each field name. A
 * title click re-sorts through SignatureLifecycle::ResortList with the query given to setSorting;
 * until setSorting is called, clicks do nothing.
 */
#include "signature/signature_list_model.h"

#include "common/color_settings.h"
#include "data/record_set.h"
#include "style/style_list_model.h"

#include <QBrush>

SignatureListModel::SignatureListModel(RecordSet *signatures, QObject *parent)
    : TableModel(signatures, parent)
{
    setReadOnly(true);
}

void SignatureListModel::setSorting(SignatureLifecycle *lifecycle, const SignatureListQuery &query)
{
    m_lifecycle = lifecycle;
    m_query = query;
}

QString SignatureListModel::fieldNameAt(int column) const
{
    const int field = fieldAt(column);
    // A column with no field, or a missing record set, gives an empty name, which titleClicked
    // treats as nothing to sort.
    return recordSet() && field >= 0 ? recordSet()->fields().at(field).name : QString();
}

TitleArrow SignatureListModel::arrowAt(int column) const
{
    // Arrows are keyed by field name rather than column index. A field that has not been sorted
    // shows None.
    return m_arrows.value(fieldNameAt(column), TitleArrow::None);
}

StyleListResort SignatureListModel::titleClicked(int column)
{
    const QString name = fieldNameAt(column);
    if (name.isEmpty() || !m_lifecycle)
        return {};
    const StyleListResort outcome
        = m_lifecycle->ResortList(name, arrowAt(column), m_query.SignatureSQL1, m_query.SignatureSort0);
    if (outcome.sorted) {
        // Only a successful sort stores the new arrow and repaints that one header section.
        m_arrows.insert(name, outcome.arrow);
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    return outcome;
}

QVariant SignatureListModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && index.isValid() && recordSet()) {
        // Selected rows take the view's highlight over this.
        return UsageBackground(*recordSet(), index.row());
    }
    return TableModel::data(index, role);
}

QVariant SignatureListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QVariant caption = TableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return CaptionWithArrow(caption.toString(), arrowAt(section));
    return caption;
}
