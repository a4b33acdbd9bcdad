#pragma once
// The style list as the designer's EnvStyleDBGrid and the list window show it: the row colour
// by how recently the style was printed, column captions with the sort arrows, and the re-sort
// on a title click. The arrows belong to the column titles and stay when another list is loaded.

#include "data/table_model.h"
#include "style/style_list_sort.h"

#include <QHash>

class RecordSet;
class StyleRules;
class TAtenaDB;

// The columns of the designer's EnvStyleDBGrid and of the list window's DBGrid1.
QStringList StyleGridColumns();
QStringList StyleListWindowColumns();

// The background of a style or sender-block list row by its last print (LastUseDateTime); empty
// when the row has no usage colour.
QVariant UsageBackground(const RecordSet &rows, int row);

class StyleListModel : public TableModel
{
    Q_OBJECT
public:
    StyleListModel(TAtenaDB &atena, StyleRules &rules, QObject *parent = nullptr);

    // Caption of a column instead of the field's own label.
    void setCaption(const QString &fieldName, const QString &caption);
    // The column's caption with its arrow, as shown in the title.
    QString captionAt(int column) const;
    TitleArrow arrowAt(int column) const;

    // A click on the title of column: re-sorts the list and moves the title's arrow.
    StyleListResort titleClicked(int column);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString fieldNameAt(int column) const;

    TAtenaDB &m_atena;
    StyleRules &m_rules;
    QHash<QString, QString> m_captions;
    QHash<QString, TitleArrow> m_arrows;
};
