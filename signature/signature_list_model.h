#pragma once
// The sender-block list as the designer's SignDBGrid and the list window show it: the row
// colour by how recently the block was printed, and in the list window the column captions
// with their sort arrows and the re-sort on a title click.

#include "data/table_model.h"
#include "signature/signature_lifecycle.h"
#include "style/style_list_sort.h"

#include <QHash>

class SignatureListModel : public TableModel
{
    Q_OBJECT
public:
    explicit SignatureListModel(RecordSet *signatures, QObject *parent = nullptr);

    // Title clicks re-sort through the lifecycle, with the statement kept when the list window
    // was made.
    void setSorting(SignatureLifecycle *lifecycle, const SignatureListQuery &query);
    const SignatureListQuery &query() const { return m_query; }
    TitleArrow arrowAt(int column) const;
    StyleListResort titleClicked(int column);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString fieldNameAt(int column) const;

    SignatureLifecycle *m_lifecycle = nullptr;
    SignatureListQuery m_query;
    QHash<QString, TitleArrow> m_arrows;
};
