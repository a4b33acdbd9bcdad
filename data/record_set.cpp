/*
 * Keeps every row in m_rows in the order it was added and shows them through m_view, a list of row
 * indexes that rebuildView fills with the rows passing the filter and stable-sorts by the active
 * order. positionOf inverts that list lazily into m_posOf, rebuilding it only when m_posDirty is
 * set. The current row is held as a row index (m_cur), so it survives re-sorting; currentRow()
 * maps it back to a position. Navigation and view changes first post a pending edit through
 * checkBrowseMode; post runs the calculation rule, hands the row to the store hooks and then moves
 * it to its place in the order. Between beginUpdate and endUpdate signals are held back, and the
 * view is rebuilt once at the end.
 */
#include "data/record_set.h"

#include "common/dialogs.h"

#include <algorithm>

namespace {

// Returned by reference from rowValue for bad indexes, so it needs storage that outlives the call.
const QVariant &nullValue()
{
    static const QVariant null;
    return null;
}

QString notOpenMessage()
{
    return QStringLiteral("データセットが開いていません");
}
QString notEditingMessage()
{
    return QStringLiteral("データセットが編集モードでも挿入モードでもありません");
}

} // namespace

void RecordRef::setValue(int field, const QVariant &value)
{
    // An index outside the row is ignored, including the -1 that the name overload passes for an
    // unknown column.
    if (field < 0 || field >= m_values.size())
        return;
    QVariant converted;
    // A value the column's type cannot take is stored as null rather than rejected.
    if (!ConvertFieldValue(m_fields.at(field), value, &converted))
        converted = QVariant();
    m_values[field] = converted;
}

RecordSet::RecordSet(QObject *parent)
    : QObject(parent)
{
}

RecordSet::~RecordSet() = default;

const FieldDef *RecordSet::field(const QString &name) const
{
    const int i = fieldIndex(name);
    // The pointer refers into m_fields, so it is only good until the column list is set again.
    return i < 0 ? nullptr : &m_fields.at(i);
}

bool RecordSet::setFieldRange(const QString &name, double minValue, double maxValue)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return false;
    // Nothing checks that minValue ≤ maxValue; setValue refuses when d < min or d > max, so min 10
    // and max 5 refuse every non-null value.
    m_fields[i].minValue = minValue;
    m_fields[i].maxValue = maxValue;
    return true;
}

void RecordSet::setFieldList(const QList<FieldDef> &defs)
{
    m_fields.set(defs);
    // Index keys hold column numbers, so they are resolved again whenever the columns change.
    resolveIndexes();
}

DataResult RecordSet::open()
{
    // Opening a set that is already open succeeds without reloading; close first to reload.
    if (isActive())
        return DataResult::success();
    const DataResult loaded = doOpen();
    if (!loaded)
        return loaded;
    // Resolved again because doOpen may have filled m_fields with different columns.
    resolveIndexes();
    rebuildView();
    // The first shown row becomes current, or -1 when nothing is shown; bof starts true and eof is
    // true only for an empty view.
    m_cur = rowIndexAt(0);
    m_bof = true;
    m_eof = m_view.isEmpty();
    setState(DatasetState::Browse);
    // The reset goes out before currentChanged, and both go out before the afterOpen and
    // afterScroll hooks run.
    notifyReset();
    if (signalsOn())
        emit currentChanged(currentRow());
    if (hooks.afterOpen)
        hooks.afterOpen(*this);
    if (hooks.afterScroll)
        hooks.afterScroll(*this);
    return DataResult::success();
}

void RecordSet::close()
{
    // Closing a closed set does nothing, so beforeClose runs once per open.
    if (!isActive())
        return;
    if (hooks.beforeClose)
        hooks.beforeClose(*this);
    if (signalsOn())
        emit aboutToReset();
    m_rows.clear();
    m_view.clear();
    // m_posOf still maps the old rows, so the dirty flag makes positionOf rebuild it on its next
    // call.
    m_posDirty = true;
    m_editOriginal.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    setState(DatasetState::Inactive);
    if (signalsOn()) {
        emit reset();
        emit currentChanged(-1);
    }
}

void RecordSet::notifyReset()
{
    if (!signalsOn())
        return;
    emit aboutToReset();
    emit reset();
}

void RecordSet::setState(DatasetState state)
{
    // An unchanged state emits nothing. During a bulk update the change is only remembered, and
    // endUpdate emits stateChanged once with the final state.
    if (m_state == state)
        return;
    m_state = state;
    if (signalsOn())
        emit stateChanged(state);
    else
        m_updateStatePending = true;
}

void RecordSet::ensureCalculated(int rowIndex) const
{
    Row &row = m_rows[size_t(rowIndex)];
    if (row.calcValid)
        return;
    // The flag is set before the callback runs, so a read of this row made while it runs does not
    // start the calculation again.
    row.calcValid = true;
    if (!m_fields.hasComputed())
        return;
    // Computed columns are cleared first, so one that the callback does not set reads as null
    // instead of keeping an old value.
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_fields.at(f).isComputed())
            row.values[f] = QVariant();
    }
    // Without a callback the computed columns stay null.
    if (m_calcFields) {
        RecordRef ref(m_fields, row.values);
        m_calcFields(ref);
    }
}

const QVariant &RecordSet::rowValue(int rowIndex, int field) const
{
    // Any bad row or column index, including -1 when no row is current, gives the shared null.
    if (rowIndex < 0 || rowIndex >= int(m_rows.size()) || field < 0 || field >= m_fields.size())
        return nullValue();
    // Only computed columns trigger the lazy calculation; reading a stored column never runs the
    // callback.
    if (m_fields.at(field).isComputed())
        ensureCalculated(rowIndex);
    const QVariantList &values = m_rows[size_t(rowIndex)].values;
    // A row whose values list is shorter than the column list reads null for the missing columns.
    return field < values.size() ? values.at(field) : nullValue();
}

QVariant RecordSet::value(int field) const
{
    return rowValue(m_cur, field);
}

QVariant RecordSet::valueAt(int pos, int field) const
{
    return rowValue(rowIndexAt(pos), field);
}

QString RecordSet::displayText(int pos, int field) const
{
    if (field < 0 || field >= m_fields.size())
        return QString();
    return FormatFieldText(m_fields.at(field), valueAt(pos, field));
}

void RecordSet::setCalcFields(const RowCallback &callback)
{
    m_calcFields = callback;
    // Every row's computed values are invalidated, so the new callback fills them on the next
    // read.
    refreshCalculated();
}

void RecordSet::refreshCalculated()
{
    for (Row &row : m_rows)
        row.calcValid = false;
    // valuesChanged goes out only when rows are shown and there are computed columns whose values
    // could differ.
    if (signalsOn() && !m_view.isEmpty() && m_fields.hasComputed())
        emit valuesChanged();
}

void RecordSet::setCalculationRule(const RowCallback &rule)
{
    // Only stored here; rows already posted keep their values until recalculateAll or their next
    // post.
    m_calcRule = rule;
}

void RecordSet::runCalculationRule(Row &row)
{
    if (!m_calcRule)
        return;
    // With the rule off the row is only marked; setCalculationEnabled decides later whether it is
    // computed.
    if (!m_calcEnabled) {
        row.calcPending = true;
        return;
    }
    RecordRef ref(m_fields, row.values);
    m_calcRule(ref);
    row.calcPending = false;
    // The rule may have changed stored values that calculated columns read, so those are
    // invalidated too.
    row.calcValid = false;
}

void RecordSet::setCalculationEnabled(bool on, PendingRows pending)
{
    if (m_calcEnabled == on)
        return;
    m_calcEnabled = on;
    // Switching off only sets the flag. Switching on visits the rows marked pending; with Keep the
    // marks are cleared without running the rule, so those rows keep their values as written.
    // Example: three rows posted while off, then on with Recalculate: the rule runs three times
    // and afterRecalculation runs once.
    if (!on)
        return;
    bool changed = false;
    for (Row &row : m_rows) {
        if (!row.calcPending)
            continue;
        if (pending == PendingRows::Recalculate) {
            runCalculationRule(row);
            changed = true;
        }
        row.calcPending = false;
    }
    if (changed)
        afterRecalculation();
}

void RecordSet::recalculateAll()
{
    // No rule or no rows: nothing runs and nothing is emitted.
    if (!m_calcRule || m_rows.empty())
        return;
    // With the rule switched off this only marks each row pending.
    for (Row &row : m_rows)
        runCalculationRule(row);
    afterRecalculation();
}

void RecordSet::afterRecalculation()
{
    // During a bulk update nothing is emitted; endUpdate rebuilds and resets anyway.
    if (!signalsOn())
        return;
    // Orders and the filter may use the computed columns (a bulk update re-applies them at its end).
    if (!isEditing() && (m_filtered || currentIndex())) {
        rebuildView();
        // If the current row no longer passes the filter, the first shown row becomes current.
        if (positionOf(m_cur) < 0)
            m_cur = rowIndexAt(0);
        notifyReset();
        emit currentChanged(currentRow());
    } else {
        // While a row is being edited the view is not rebuilt, since that could move or hide the
        // row under edit; only valuesChanged goes out.
        emit valuesChanged();
    }
}

const RecordSet::Index *RecordSet::currentIndex() const
{
    // An empty name means the order of adding. Names match ignoring case; a name that matches no
    // index also gives no order.
    if (m_activeIndex.isEmpty())
        return nullptr;
    for (const Index &index : m_indexes) {
        if (index.name.compare(m_activeIndex, Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

void RecordSet::resolveIndexes()
{
    for (Index &index : m_indexes) {
        index.keys.clear();
        for (const QString &name : std::as_const(index.fieldNames)) {
            // A named field missing from the current columns is skipped, so an order over absent
            // columns sorts by nothing and keeps the order of adding.
            const int f = m_fields.indexOf(name);
            if (f < 0)
                continue;
            auto listed = [&](const QStringList &list) {
                return std::any_of(list.cbegin(), list.cend(),
                    [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
            };
            // Flags are looked up ignoring case, so "price" in descNames marks the key "Price"
            // descending.
            index.keys.append({f, listed(index.descNames), listed(index.caseNames), listed(index.numberNames)});
        }
    }
}

bool RecordSet::rowLess(int a, int b) const
{
    return rowLess(a, b, currentIndex());
}

bool RecordSet::rowLess(int a, int b, const Index *index) const
{
    if (index) {
        for (const IndexField &key : index->keys) {
            const QVariant &x = rowValue(a, key.field);
            const QVariant &y = rowValue(b, key.field);
            // Digit-run comparison applies only when both values are strings; any other pair goes
            // through CompareFieldValues.
            int c = key.numbersAsNumbers && x.typeId() == QMetaType::QString && y.typeId() == QMetaType::QString
                ? CompareNumbersAsNumbers(x.toString(), y.toString())
                : CompareFieldValues(x, y, key.caseInsensitive);
            // Negation applies to this key alone, so "A;B:D" sorts A up and, within equal A, B
            // down.
            if (key.descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
    }
    return a < b; // equal keys keep the order in which the rows were added
}

bool RecordSet::rowVisible(int rowIndex) const
{
    // With filtering off every row shows, whatever predicate is set; with it on and no predicate,
    // every row shows too.
    if (!m_filtered)
        return true;
    if (m_filterPredicate) {
        // Computed columns are filled first so the predicate can read them.
        if (m_fields.hasComputed())
            ensureCalculated(rowIndex);
        RecordRef ref(m_fields, m_rows[size_t(rowIndex)].values);
        if (!m_filterPredicate(ref))
            return false;
    }
    return true;
}

void RecordSet::rebuildView()
{
    m_view.clear();
    m_view.reserve(qsizetype(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (rowVisible(r))
            m_view.append(r);
    }
    // The view starts in order of adding, and stable_sort keeps that order for ties, matching
    // rowLess's final a < b.
    if (const Index *index = currentIndex())
        std::stable_sort(m_view.begin(), m_view.end(), [this, index](int a, int b) { return rowLess(a, b, index); });
    // Old positions are now stale; positionOf rebuilds its map on its next call.
    m_posDirty = true;
}

int RecordSet::positionOf(int rowIndex) const
{
    // No current row (-1) maps to -1 without rebuilding the map.
    if (rowIndex < 0)
        return -1;
    if (m_posDirty) {
        // Hidden rows stay -1. Example: four rows with view [2, 0] give m_posOf [1, -1, 0, -1].
        m_posOf.assign(m_rows.size(), -1);
        for (int pos = 0; pos < m_view.size(); ++pos)
            m_posOf[size_t(m_view.at(pos))] = pos;
        m_posDirty = false;
    }
    return rowIndex < int(m_posOf.size()) ? m_posOf[size_t(rowIndex)] : -1;
}

DataResult RecordSet::applyViewChange(const std::function<DataResult()> &change)
{
    // A pending change is posted first; if that fails, the view change is not made and the failure
    // is returned.
    const DataResult posted = checkBrowseMode();
    if (!posted)
        return posted;
    const DataResult changed = change();
    if (!changed)
        return changed;
    // On a closed set the setting is only stored; open builds the view from it.
    if (!isActive())
        return changed;
    const int before = m_cur;
    rebuildView();
    // The current row is kept by row index across the rebuild; if it is hidden now, the first
    // shown row takes its place.
    if (positionOf(m_cur) < 0)
        m_cur = rowIndexAt(0);
    m_bof = m_eof = m_view.isEmpty();
    notifyReset();
    if (signalsOn())
        emit currentChanged(currentRow());
    // afterScroll runs only when a different row became current.
    if (m_cur != before && hooks.afterScroll)
        hooks.afterScroll(*this);
    return changed;
}

DataResult RecordSet::addIndex(
    const QString &name, const QString &fields, const QString &descFields, const QString &caseInsensitiveFields)
{
    if (name.isEmpty())
        return DataResult::failure(QStringLiteral("インデックス名がありません"));
    Index index;
    index.name = name;
    auto split = [](const QString &list) {
        QStringList out;
        // Parts that are empty or blank are dropped.
        for (const QString &part : list.split(u';', Qt::SkipEmptyParts)) {
            if (!part.trimmed().isEmpty())
                out.append(part);
        }
        return out;
    };
    for (const QString &part : split(fields)) {
        // "Name:D" descending, "Name:N" ignoring case, "Name:K" numbers as numbers, "Name:A"
        // ascending; flags may combine.
        QString fieldName = part;
        const qsizetype colon = part.lastIndexOf(u':');
        // The text after the last colon is read as flags only when every character is a known
        // flag; otherwise the colon belongs to the name. Example: "Size:dk" gives Size,
        // descending, digits as numbers; "Time:12" stays the name "Time:12". A leading colon
        // (position 0) is never a flag marker.
        if (colon > 0) {
            const QString flags = part.mid(colon + 1).toUpper();
            if (!flags.isEmpty() && std::all_of(flags.cbegin(), flags.cend(), [](QChar c) {
                    return c == u'A' || c == u'D' || c == u'N' || c == u'K';
                })) {
                fieldName = part.left(colon);
                if (flags.contains(u'D'))
                    index.descNames.append(fieldName);
                if (flags.contains(u'N'))
                    index.caseNames.append(fieldName);
                if (flags.contains(u'K'))
                    index.numberNames.append(fieldName);
            }
        }
        // Names are checked only when columns are known; without columns any name is accepted, and
        // resolveIndexes skips those not found later.
        if (!m_fields.isEmpty() && m_fields.indexOf(fieldName) < 0)
            return DataResult::failure(QStringLiteral("フィールド '%1' が見つかりません").arg(fieldName));
        index.fieldNames.append(fieldName);
    }
    if (index.fieldNames.isEmpty())
        return DataResult::failure(QStringLiteral("インデックス '%1' にフィールドがありません").arg(name));
    // These lists add to the suffix flags; a name in them that is not among the index's fields has
    // no effect, since keys come from fieldNames.
    index.descNames += split(descFields);
    index.caseNames += split(caseInsensitiveFields);

    const bool replacesActive = name.compare(m_activeIndex, Qt::CaseInsensitive) == 0;
    // An earlier index of the same name, ignoring case, is replaced; the new one goes last in
    // indexNames.
    m_indexes.erase(std::remove_if(m_indexes.begin(), m_indexes.end(),
                        [&](const Index &i) { return i.name.compare(name, Qt::CaseInsensitive) == 0; }),
        m_indexes.end());
    m_indexes.append(index);
    resolveIndexes();
    // Only replacing the active order needs a rebuild; the empty change still posts a pending edit
    // first.
    if (replacesActive)
        return applyViewChange([] { return DataResult::success(); });
    return DataResult::success();
}

bool RecordSet::removeIndex(const QString &name)
{
    const auto before = m_indexes.size();
    // Removing the active order first falls back to the order of adding.
    if (name.compare(m_activeIndex, Qt::CaseInsensitive) == 0)
        setActiveIndex(QString());
    m_indexes.erase(std::remove_if(m_indexes.begin(), m_indexes.end(),
                        [&](const Index &i) { return i.name.compare(name, Qt::CaseInsensitive) == 0; }),
        m_indexes.end());
    // True only when an index was actually erased.
    return m_indexes.size() != before;
}

bool RecordSet::hasIndex(const QString &name) const
{
    return std::any_of(m_indexes.cbegin(), m_indexes.cend(),
        [&](const Index &i) { return i.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList RecordSet::indexNames() const
{
    QStringList names;
    for (const Index &index : m_indexes)
        names.append(index.name);
    return names;
}

DataResult RecordSet::setActiveIndex(const QString &name)
{
    // An empty name is always accepted and means the order of adding.
    if (!name.isEmpty() && !hasIndex(name))
        return DataResult::failure(QStringLiteral("インデックス '%1' が見つかりません").arg(name));
    // The name is set inside applyViewChange after a pending change is posted, so a failed post
    // leaves the old order active.
    return applyViewChange([&] {
        m_activeIndex = name;
        return DataResult::success();
    });
}

void RecordSet::setFilterPredicate(const RowPredicate &predicate)
{
    auto change = [&] {
        m_filterPredicate = predicate;
        return DataResult::success();
    };
    // With filtering off the predicate is only stored, since it cannot change what is shown.
    if (m_filtered)
        applyViewChange(change);
    else
        change();
}

DataResult RecordSet::setFiltered(bool on)
{
    // No change: success without posting a pending edit.
    if (on == m_filtered)
        return DataResult::success();
    return applyViewChange([&] {
        m_filtered = on;
        return DataResult::success();
    });
}

void RecordSet::moveTo(int rowIndex, bool runScrollHook)
{
    // Moving to the row that is already current emits nothing and runs no hook.
    if (rowIndex == m_cur)
        return;
    m_cur = rowIndex;
    if (signalsOn())
        emit currentChanged(currentRow());
    if (runScrollHook && hooks.afterScroll)
        hooks.afterScroll(*this);
}

// After the current row left the view at pos: the row now there (or the last) becomes current.
void RecordSet::settleCurrent(int pos)
{
    // Example: the current row was at position 4 of five and left; four remain, min(4, 3) = 3, so
    // the last row becomes current. An empty view gives rowIndexAt(-1) = -1.
    m_cur = rowIndexAt(std::min(pos, rowCount() - 1));
    if (signalsOn())
        emit currentChanged(currentRow());
}

DataResult RecordSet::navigate(int pos, bool setBof, bool setEof)
{
    if (!isActive())
        return DataResult::failure(notOpenMessage());
    const DataResult posted = checkBrowseMode();
    if (!posted)
        return posted;
    // The position is clamped into the view; with nothing shown the current row is left alone and
    // bof and eof are both set.
    if (!m_view.isEmpty())
        moveTo(rowIndexAt(std::clamp(pos, 0, int(m_view.size()) - 1)), true);
    m_bof = setBof || m_view.isEmpty();
    m_eof = setEof || m_view.isEmpty();
    return DataResult::success();
}

DataResult RecordSet::first()
{
    return navigate(0, true, false);
}

DataResult RecordSet::last()
{
    return navigate(rowCount() - 1, false, true);
}

DataResult RecordSet::next()
{
    const DataResult posted = checkBrowseMode();
    if (!posted)
        return posted;
    const int pos = currentRow();
    // On a closed set currentRow is -1 and rowCount 0, so this branch is where next reports that
    // the set is not open.
    if (pos + 1 >= rowCount()) {
        m_eof = true;
        return isActive() ? DataResult::success() : DataResult::failure(notOpenMessage());
    }
    return navigate(pos + 1, false, false);
}

DataResult RecordSet::prior()
{
    const DataResult posted = checkBrowseMode();
    if (!posted)
        return posted;
    const int pos = currentRow();
    // At the first row prior stays put and sets bof; a closed set fails here the same way as next.
    if (pos <= 0) {
        m_bof = true;
        return isActive() ? DataResult::success() : DataResult::failure(notOpenMessage());
    }
    return navigate(pos - 1, false, false);
}

DataResult RecordSet::setCurrentRow(int pos)
{
    // An out-of-range position fails before any pending change is posted.
    if (pos < 0 || pos >= rowCount())
        return DataResult::failure(QStringLiteral("行 %1 はありません").arg(pos));
    // Staying on the same position succeeds without posting a pending change.
    if (pos == currentRow())
        return DataResult::success();
    return navigate(pos, false, false);
}

bool RecordSet::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    const int f = fieldIndex(fieldName);
    // A failed post makes locate return false without a reason.
    if (f < 0 || !isActive() || !checkBrowseMode())
        return false;
    QVariant wanted;
    // The searched value is converted to the column's type first, so text "5" can match an integer
    // column; a value that cannot convert finds nothing.
    if (!ConvertFieldValue(m_fields.at(f), value, &wanted))
        return false;
    const bool caseInsensitive = options.testFlag(CaseInsensitive);
    const bool partial = options.testFlag(PartialKey);
    const bool isText = wanted.typeId() == QMetaType::QString;
    const QString wantedText = isText ? wanted.toString() : QString();
    const int pos = findRow([&](const RecordRef &row) {
        const QVariant v = row.value(f);
        // Partial keys apply only to text and match by prefix, honouring the case option.
        if (isText && partial)
            return v.toString().startsWith(wantedText, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        // Searching for null finds rows whose value is invalid or null.
        if (!wanted.isValid())
            return !v.isValid() || v.isNull();
        return CompareFieldValues(v, wanted, caseInsensitive) == 0;
    });
    if (pos < 0)
        return false;
    moveTo(rowIndexAt(pos), true);
    // The found row clears both bof and eof, even when it is the first or last shown.
    m_bof = m_eof = false;
    return true;
}

int RecordSet::findRow(const RowPredicate &predicate, int fromPos) const
{
    // Searches the shown rows from fromPos on, a negative start counting as 0, and returns a
    // position, not a row index.
    for (int pos = std::max(0, fromPos); pos < m_view.size(); ++pos) {
        const int r = m_view.at(pos);
        if (m_fields.hasComputed())
            ensureCalculated(r);
        RecordRef ref(m_fields, m_rows[size_t(r)].values);
        if (predicate(ref))
            return pos;
    }
    return -1;
}

RecordSet::Row RecordSet::newRow() const
{
    Row row;
    row.values.reserve(m_fields.size());
    for (const FieldDef &def : m_fields) {
        QVariant v;
        // Only stored columns take defaults, and a default the column cannot take leaves null;
        // computed columns start null.
        if (def.isStored() && def.defaultValue.isValid() && !ConvertFieldValue(def, def.defaultValue, &v))
            v = QVariant();
        row.values.append(v);
    }
    return row;
}

void RecordSet::insertRowAt(int pos, int rowIndex, Row row)
{
    if (signalsOn())
        emit rowAboutToBeInserted(pos);
    m_rows.insert(m_rows.begin() + rowIndex, std::move(row));
    // Unless the row goes at the very end of m_rows, every later row index in the view and in
    // m_cur shifts up by one.
    if (rowIndex < int(m_rows.size()) - 1) {
        for (int &r : m_view) {
            if (r >= rowIndex)
                ++r;
        }
        if (m_cur >= rowIndex)
            ++m_cur;
    }
    m_view.insert(pos, rowIndex);
    if (!m_posDirty && pos == m_view.size() - 1 && rowIndex == int(m_rows.size()) - 1)
        m_posOf.push_back(pos); // the bulk path: appending at the end keeps the map valid
    else
        m_posDirty = true;
    if (signalsOn())
        emit rowInserted(pos);
}

void RecordSet::removeRowAt(int pos)
{
    const int rowIndex = m_view.at(pos);
    if (signalsOn())
        emit rowAboutToBeRemoved(pos);
    m_view.removeAt(pos);
    m_rows.erase(m_rows.begin() + rowIndex);
    for (int &r : m_view) {
        if (r > rowIndex)
            --r;
    }
    // When the removed row was current m_cur becomes -1; callers then pick a new current row.
    if (m_cur == rowIndex)
        m_cur = -1;
    else if (m_cur > rowIndex)
        --m_cur;
    m_posDirty = true;
    if (signalsOn())
        emit rowRemoved(pos);
}

DataResult RecordSet::checkBrowseMode()
{
    return isEditing() ? post() : DataResult::success();
}

DataResult RecordSet::edit()
{
    if (!isActive())
        return DataResult::failure(notOpenMessage());
    if (isEditing())
        return DataResult::success();
    // With no current row, edit starts an insert, even when rows exist.
    if (m_cur < 0)
        return insert();
    if (hooks.beforeEdit && !hooks.beforeEdit(*this))
        return DataResult::refusal();
    // The values are copied so cancel can restore them and storeUpdate and storeDelete get the
    // values as they were.
    m_editOriginal = m_rows[size_t(m_cur)].values;
    setState(DatasetState::Edit);
    if (hooks.afterEdit)
        hooks.afterEdit(*this);
    return DataResult::success();
}

DataResult RecordSet::insert()
{
    return startInsert(false);
}

DataResult RecordSet::append()
{
    return startInsert(true);
}

// A new row before the current one, or after the last one.
DataResult RecordSet::startInsert(bool atEnd)
{
    if (!isActive())
        return DataResult::failure(notOpenMessage());
    const DataResult posted = checkBrowseMode();
    if (!posted)
        return posted;
    if (hooks.beforeInsert && !hooks.beforeInsert(*this))
        return DataResult::refusal();
    // Insert puts the new row at the current position and just before the current row in m_rows;
    // append, or insert with no current row, adds it at the end. Example: current row index 2 at
    // position 1 gives a new row index 2 at position 1, and the old row moves to index 3.
    const int pos = atEnd ? rowCount() : std::max(0, currentRow());
    const int rowIndex = !atEnd && m_cur >= 0 ? m_cur : int(m_rows.size());
    insertRowAt(pos, rowIndex, newRow());
    // Cleared so moveTo always sees a change and emits currentChanged.
    m_cur = -1;
    m_bof = m_eof = false;
    setState(DatasetState::Insert);
    // No scroll hook here; afterScroll runs below, after afterInsert.
    moveTo(rowIndex, false);
    if (hooks.afterInsert)
        hooks.afterInsert(*this);
    if (hooks.afterScroll)
        hooks.afterScroll(*this);
    return DataResult::success();
}

DataResult RecordSet::setValue(const QString &name, const QVariant &value)
{
    const int f = fieldIndex(name);
    if (f < 0)
        return DataResult::failure(QStringLiteral("フィールド '%1' が見つかりません").arg(name));
    return setValue(f, value);
}

DataResult RecordSet::setValue(int field, const QVariant &value)
{
    if (field < 0 || field >= m_fields.size())
        return DataResult::failure(QStringLiteral("フィールド %1 はありません").arg(field));
    // Refused both when not editing and when no row is current.
    if (!isEditing() || m_cur < 0)
        return DataResult::failure(notEditingMessage());
    const FieldDef &def = m_fields.at(field);
    if (def.isComputed() || def.readOnly)
        return DataResult::failure(QStringLiteral("フィールド '%1' は変更できません").arg(def.name));
    QVariant converted;
    if (!ConvertFieldValue(def, value, &converted)) {
        const QString message = FieldConvertMessage(value, def.name);
        if (m_dialogs)
            m_dialogs->error(message);
        return DataResult::refusal(message);
    }
    double minValue = def.minValue, maxValue = def.maxValue;
    // A Byte column without limits of its own is held to 0..255.
    if (!def.hasRange() && def.type == FieldType::Byte) {
        minValue = 0;
        maxValue = 255;
    }
    // Null values and non-numeric columns skip the check; limits 0 and 0 mean none. Example:
    // limits 1..10 and value 11 are refused, and the row keeps its old value.
    if ((minValue != 0 || maxValue != 0) && converted.isValid() && def.isNumeric()) {
        const double d = converted.toDouble();
        if (d < minValue || d > maxValue) {
            const QString message = FieldRangeMessage(d, def.name, minValue, maxValue);
            if (m_dialogs)
                m_dialogs->error(message);
            return DataResult::refusal(message);
        }
    }
    Row &row = m_rows[size_t(m_cur)];
    row.values[field] = converted;
    // A stored value changed, so computed columns of this row are filled again on their next read.
    row.calcValid = false;
    emitRowChanged(m_cur);
    return DataResult::success();
}

void RecordSet::emitRowChanged(int rowIndex)
{
    if (!signalsOn())
        return;
    // A row that is not shown emits nothing.
    const int pos = positionOf(rowIndex);
    if (pos >= 0)
        emit rowChanged(pos);
}

DataResult RecordSet::post()
{
    if (!isActive())
        return DataResult::failure(notOpenMessage());
    if (!isEditing())
        return DataResult::success();
    // A refused post leaves the row in Edit or Insert state.
    if (hooks.beforePost && !hooks.beforePost(*this))
        return DataResult::refusal();
    Row &row = m_rows[size_t(m_cur)];
    // The rule runs before the store hooks, so stored values include the internal-calculated
    // columns; with the rule off it only marks the row.
    runCalculationRule(row);
    const bool inserting = m_state == DatasetState::Insert;
    const DataResult stored = inserting ? storeInsert(row.values) : storeUpdate(m_editOriginal, row.values);
    // A store failure leaves the state as it was, with the rule's results still in the row.
    if (!stored)
        return stored;
    row.calcValid = false;
    m_editOriginal.clear();
    setState(DatasetState::Browse);
    const int before = m_cur;
    repositionCurrent();
    // Uses the row index from before repositioning, so a row that left the view emits no
    // rowChanged.
    emitRowChanged(before);
    if (hooks.afterPost)
        hooks.afterPost(*this);
    if (m_cur != before && hooks.afterScroll)
        hooks.afterScroll(*this);
    return DataResult::success();
}

// After a post the row takes its place in the active order, or leaves the view when it no
// longer passes the filter. During a bulk update it stays put until endUpdate.
void RecordSet::repositionCurrent()
{
    // Nothing moves during a bulk update, or when there is neither an order nor a filter.
    if (!signalsOn() || (!currentIndex() && !m_filtered))
        return;
    const int pos = positionOf(m_cur);
    if (pos < 0)
        return;
    // A posted row that fails the filter leaves only the view, not m_rows, and the row now at its
    // position becomes current.
    if (!rowVisible(m_cur)) {
        emit rowAboutToBeRemoved(pos);
        m_view.removeAt(pos);
        m_posDirty = true;
        emit rowRemoved(pos);
        settleCurrent(pos);
        return;
    }
    if (!currentIndex())
        return;
    // upper_bound over the view without this row needs the rest sorted, which holds since only
    // this row changed; ties fall back to row index, so the new place is fixed.
    QList<int> rest = m_view;
    rest.removeAt(pos);
    const int rowIndex = m_cur;
    const auto it
        = std::upper_bound(rest.begin(), rest.end(), rowIndex, [this](int a, int b) { return rowLess(a, b); });
    const int newPos = int(it - rest.begin());
    // Same place: no signals.
    if (newPos == pos)
        return;
    emit rowAboutToBeRemoved(pos);
    m_view.removeAt(pos);
    m_posDirty = true;
    emit rowRemoved(pos);
    emit rowAboutToBeInserted(newPos);
    m_view.insert(newPos, rowIndex);
    emit rowInserted(newPos);
    emit currentChanged(newPos);
}

DataResult RecordSet::cancel()
{
    if (!isEditing())
        return DataResult::success();
    // Cancelling an edit restores the saved values; cancelling an insert removes the new row and
    // the row now at its position becomes current.
    if (m_state == DatasetState::Edit) {
        m_rows[size_t(m_cur)].values = m_editOriginal;
        m_rows[size_t(m_cur)].calcValid = false;
        m_editOriginal.clear();
        setState(DatasetState::Browse);
        emitRowChanged(m_cur);
        if (hooks.afterCancel)
            hooks.afterCancel(*this);
        return DataResult::success();
    }
    const int pos = currentRow();
    removeRowAt(pos);
    setState(DatasetState::Browse);
    settleCurrent(pos);
    m_bof = m_eof = m_view.isEmpty();
    if (hooks.afterCancel)
        hooks.afterCancel(*this);
    if (hooks.afterScroll)
        hooks.afterScroll(*this);
    return DataResult::success();
}

void RecordSet::dropPendingChange()
{
    // Unlike cancel, no hooks run and an inserted row's removal leaves the first shown row
    // current.
    if (m_state == DatasetState::Edit) {
        m_rows[size_t(m_cur)].values = m_editOriginal;
        m_editOriginal.clear();
        setState(DatasetState::Browse);
    } else if (m_state == DatasetState::Insert) {
        removeRowAt(currentRow());
        m_cur = rowIndexAt(0);
        setState(DatasetState::Browse);
    }
}

DataResult RecordSet::deleteRow()
{
    if (!isActive())
        return DataResult::failure(notOpenMessage());
    // Deleting an unposted insert only cancels it; the store is not called.
    if (m_state == DatasetState::Insert)
        return cancel();
    if (m_cur < 0)
        return DataResult::failure(QStringLiteral("削除する行がありません"));
    if (hooks.beforeDelete && !hooks.beforeDelete(*this))
        return DataResult::refusal();
    const bool editing = m_state == DatasetState::Edit;
    // During an edit the store gets the values from before the edit.
    const DataResult stored = storeDelete(editing ? m_editOriginal : m_rows[size_t(m_cur)].values);
    if (!stored)
        return stored;
    const int pos = currentRow();
    m_editOriginal.clear();
    removeRowAt(pos);
    setState(DatasetState::Browse);
    settleCurrent(pos);
    m_bof = m_eof = m_view.isEmpty();
    if (hooks.afterDelete)
        hooks.afterDelete(*this);
    if (hooks.afterScroll)
        hooks.afterScroll(*this);
    return DataResult::success();
}

// These accept by default; a failure returned by an override stops post or deleteRow before the
// row or state changes.
DataResult RecordSet::storeInsert(QVariantList &)
{
    return DataResult::success();
}
DataResult RecordSet::storeUpdate(const QVariantList &, QVariantList &)
{
    return DataResult::success();
}
DataResult RecordSet::storeDelete(const QVariantList &)
{
    return DataResult::success();
}

void RecordSet::replaceRows(std::vector<Row> rows)
{
    // Inside a bulk update nothing is emitted here; endUpdate's reset covers it.
    const bool wasUpdating = !signalsOn();
    if (!wasUpdating)
        emit aboutToReset();
    m_rows = std::move(rows);
    m_editOriginal.clear();
    rebuildView();
    m_cur = rowIndexAt(0);
    m_bof = true;
    m_eof = m_view.isEmpty();
    if (!wasUpdating) {
        emit reset();
        emit currentChanged(currentRow());
    }
}

void RecordSet::beginUpdate()
{
    // Only the outermost call acts; nested calls just count.
    if (m_updateDepth++ > 0)
        return;
    m_updateStatePending = false;
    m_updateCurrentBefore = m_cur;
    // Its matching reset comes from the outermost endUpdate.
    emit aboutToReset();
}

void RecordSet::endUpdate()
{
    // An unbalanced endUpdate is ignored, and inner ones only count down.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // While a row is being edited the view is not rebuilt, so the row under edit stays put.
    if (!isEditing() && (m_filtered || currentIndex())) {
        rebuildView();
        if (positionOf(m_cur) < 0)
            m_cur = rowIndexAt(0);
    }
    emit reset();
    // stateChanged goes out once with the final state, even if the state returned to its starting
    // value.
    if (m_updateStatePending)
        emit stateChanged(m_state);
    m_updateStatePending = false;
    emit currentChanged(currentRow());
}
