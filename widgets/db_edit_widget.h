#pragma once
// Edit controls bound to one column of the current row of a record set: they show the row's
// value in the column's display format and write a changed value back when the user leaves
// the field, putting a browsing row into edit first. A refused edit or value (a Fixed style, a
// position outside its limits) puts the stored value back into the control.

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class RecordSet;

class TDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

    void bind(RecordSet *records, const QString &field);
    // Switches the column, keeping the record set (the zip row of the position fields).
    void setField(const QString &field);
    QString field() const { return m_field; }
    // Shows the current value again, dropping what the user typed.
    void refresh();
    // Writes what is typed so far into the row, trimmed, while the text stays as typed (a blank
    // just typed is kept); leaving the field then writes the value as usual.
    void writeTyped();

signals:
    // The user left the field after changing it and the value was accepted.
    void fieldLeft();

private:
    void commit();

    QPointer<RecordSet> m_records;
    QString m_field;
    QString m_shown;
    bool m_writingTyped = false;
};

class TDBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TDBCheckBox(const QString &text, QWidget *parent = nullptr);

    void bind(RecordSet *records, const QString &field);
    void refresh();

signals:
    void fieldChanged();

private:
    void commit(bool checked);

    QPointer<RecordSet> m_records;
    QString m_field;
};
