/*
 * Binds a line edit and a check box to one column of a record set's current row. Binding connects
 * the set's current-row, state, row and reset signals to refresh, which rewrites the control from
 * the stored value with the control's own signals blocked. Leaving the edit or clicking the box
 * then commits: the row is put into edit and the value is set. Any refusal along the way ends in
 * refresh, so the control goes back to what is stored.
 */
#include "widgets/db_edit_widget.h"

#include "data/field_def.h"
#include "data/record_set.h"

#include <QSignalBlocker>

namespace {

// There is a current row only when the set exists, is active and is on a row; every read and write
// checks this first.
bool HasCurrentRow(const RecordSet *records)
{
    return records && records->isActive() && records->currentRow() >= 0;
}

// Puts the row into edit when it is browsing; false when the record set refuses.
bool BeginChange(RecordSet &records)
{
    if (records.isEditing())
        return true;
    return bool(records.edit());
}

// Binds a control to a column: it shows the value again whenever the row, its state or its
// values change.
template <typename Control>
void BindControl(
    Control *control, QPointer<RecordSet> &bound, QString &boundField, RecordSet *records, const QString &field)
{
    // The old set's connections to this control are dropped first, so after rebinding only the new
    // set refreshes it.
    if (bound)
        QObject::disconnect(bound, nullptr, control, nullptr);
    bound = records;
    boundField = field;
    if (records) {
        const auto refresh = [control] { control->refresh(); };
        QObject::connect(records, &RecordSet::currentChanged, control, refresh);
        QObject::connect(records, &RecordSet::stateChanged, control, refresh);
        QObject::connect(records, &RecordSet::rowChanged, control, refresh);
        QObject::connect(records, &RecordSet::reset, control, refresh);
    }
    control->refresh();
}

} // namespace

TDBEdit::TDBEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::editingFinished, this, &TDBEdit::commit);
}

void TDBEdit::bind(RecordSet *records, const QString &field)
{
    BindControl(this, m_records, m_field, records, field);
}

void TDBEdit::setField(const QString &field)
{
    if (field == m_field)
        return;
    m_field = field;
    refresh();
}

void TDBEdit::refresh()
{
    if (m_writingTyped)
        return;
    QString text;
    // With no current row, or with an unknown column (index -1), the edit shows empty text.
    if (HasCurrentRow(m_records)) {
        const int index = m_records->fieldIndex(m_field);
        if (index >= 0)
            text = FormatFieldText(m_records->fields().at(index), m_records->value(index));
    }
    // m_shown keeps the displayed text, so commit can tell whether the user changed anything.
    m_shown = text;
    if (this->text() != text) {
        // The signals are blocked so that text set from the row does not make the control emit
        // signals such as textChanged.
        const QSignalBlocker blocker(this);
        setText(text);
    }
    // Without a current row the edit is disabled as well as emptied.
    setEnabled(HasCurrentRow(m_records));
}

void TDBEdit::writeTyped()
{
    if (!HasCurrentRow(m_records))
        return;
    // Typed back to what was shown: that value again, as it was stored.
    const QString typed = text() == m_shown ? m_shown : text().trimmed();
    // Nothing is written when the stored value already reads the same, so a browsing row is not
    // put into edit for no change.
    if (m_records->value(m_field).toString() == typed)
        return;
    // The row's own signals would put the stored text back into the control meanwhile.
    m_writingTyped = true;
    if (BeginChange(*m_records))
        m_records->setValue(m_field, typed.isEmpty() ? QVariant() : QVariant(typed));
    m_writingTyped = false;
}

void TDBEdit::commit()
{
    // Leaving a field whose text is unchanged writes nothing and emits no fieldLeft.
    if (!HasCurrentRow(m_records) || text() == m_shown)
        return;
    const QString typed = text();
    if (!BeginChange(*m_records)) {
        refresh();
        return;
    }
    // A text of blanks only is stored as a null value. Any other text is stored trimmed, so " 123
    // " becomes "123".
    const QVariant value = typed.trimmed().isEmpty() ? QVariant() : QVariant(typed.trimmed());
    if (!m_records->setValue(m_field, value)) {
        refresh();
        return;
    }
    // The edit is refreshed after a write that succeeds as well, so it shows the stored value in
    // the column's display format.
    refresh();
    emit fieldLeft();
}

TDBCheckBox::TDBCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    connect(this, &QCheckBox::clicked, this, &TDBCheckBox::commit);
}

void TDBCheckBox::bind(RecordSet *records, const QString &field)
{
    BindControl(this, m_records, m_field, records, field);
}

void TDBCheckBox::refresh()
{
    // A null value reads as false through toBool, so the box shows unchecked.
    const bool checked = HasCurrentRow(m_records) && m_records->value(m_field).toBool();
    if (isChecked() != checked) {
        const QSignalBlocker blocker(this);
        setChecked(checked);
    }
}

void TDBCheckBox::commit(bool checked)
{
    if (!HasCurrentRow(m_records)) {
        refresh();
        return;
    }
    // The click has already toggled the box, so on a refusal refresh sets it back to the stored
    // state.
    if (!BeginChange(*m_records) || !m_records->setValue(m_field, checked)) {
        refresh();
        return;
    }
    emit fieldChanged();
}
