/*
 * Creates, copies, registers, renames, cancels and deletes envelope and label styles in the shared
 * EnvelopeStyleQ dataset, keeping each style's row in EnvFontQ in step with it. Most
 * StyleLifecycle actions first check the style dataset's state and refuse while an edit is
 * pending. They then change the data through setValue, post or direct SQL, while StyleRules
 * supplies new names and standard layouts. All user-interface work goes through the optional
 * hooks: call skips an empty one, and a missing hook that must give an answer is treated as a
 * decline. Copies and rename-posts write the style and its font row in one transaction when none
 * is already open, then refresh the list and locate the new row.
 */
#include "style/style_lifecycle.h"

#include "common/platform.h"
#include "common/shell.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/label_sheet_catalog.h"
#include "style/style_rules.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// The highest n tried for the name はがき(n); once all of them are taken, NewHagakiName returns an
// empty name.
constexpr int MaxHagakiNumber = 256;

// Returns an empty map for an inactive or empty set; otherwise the map is keyed by field name.
QVariantMap currentRowOf(const RecordSet &set)
{
    QVariantMap row;
    if (!set.isActive() || set.isEmpty())
        return row;
    for (int f = 0; f < set.fields().size(); ++f)
        row.insert(set.fields().at(f).name, set.value(f));
    return row;
}

// A null value becomes an empty string rather than whatever toString makes of it.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// The font row shown belongs to the current style (it may lag behind while nothing is open).
bool hasFontRowFor(const Dataset &fonts, const QVariant &styleId)
{
    // EnvID and the style ID are compared as integers.
    return fonts.isActive() && !fonts.isEmpty() && !styleId.isNull()
        && fonts.value(QStringLiteral("EnvID")).toInt() == styleId.toInt();
}

// Stops at the first setValue that fails and returns its result; values set before it stay set.
DataResult assign(RecordSet &set, const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values) {
        if (const DataResult r = set.setValue(name, value); !r)
            return r;
    }
    return DataResult::success();
}

DataResult fromSql(const SqlResult &r)
{
    return r ? DataResult::success() : DataResult::failure(r.error);
}

// Date-times and flags as the tables keep them: SQLite holds them as text and numbers, a
// server as its own types (which take no integer for a flag).
QVariant storedForm(const Database &db, const QVariant &value)
{
    // Only SQLite gets any conversion; other dialects, and null values, pass through unchanged.
    if (value.isNull() || db.dialect() != SqlDialect::Sqlite)
        return value;
    // Text with milliseconds, in the column format that SQLite keeps.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Flags become 1 or 0 for SQLite.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return value;
}

} // namespace

// A file that is blank or cannot be read fails with its own name before any statement runs.
DataResult RunSqlFileStatement(Database &db, const QString &fileName, const QVariantMap &params)
{
    const QString text = LoadSqlText(fileName);
    if (text.trimmed().isEmpty())
        return DataResult::failure(fileName + QStringLiteral(" が読めません"));
    return fromSql(db.exec(text, params));
}

// Returns false for an inactive or empty set. A row owned by someone else first shows an error
// whose default is Abort, and only Ignore goes on to the question. The result is true only when
// the question is answered Yes.
bool ConfirmDeleteOwnedRow(
    const RecordSet &rows, Dialogs &dialogs, MsgKind questionKind, const QString &question, MsgButton declineButton)
{
    if (!rows.isActive() || rows.isEmpty())
        return false;
    if (IsForeignRow(rows)) {
        const MsgButton answer = dialogs.message(
            MsgKind::Error, ForeignStyleNoDeleteMessage, MsgButton::Abort | MsgButton::Ignore, MsgButton::Abort);
        if (answer != MsgButton::Ignore)
            return false;
    }
    return dialogs.message(questionKind, question, MsgButton::Yes | declineButton) == MsgButton::Yes;
}

QString StyleSaveQuestion(const QString &name)
{
    return QStringLiteral("様式 ") + name + QStringLiteral(" を保存します");
}

QString StyleDeleteQuestion(const QString &name)
{
    return name + QStringLiteral("を削除していいですか??");
}

QString StyleListText(int index)
{
    // Run with the login name of this run bound, so that everyone sees his own private styles.
    switch (StyleListIndex(index)) {
    case StyleListIndex::Labels:
        return StyleListStatement(StyleListKind::Labels);
    case StyleListIndex::Envelopes:
        return StyleListStatement(StyleListKind::Envelopes);
    case StyleListIndex::AllStyles:
        break;
    }
    // Any index other than the labels or envelopes list, including one outside the enum, gets the
    // statement for all styles.
    return StyleListStatement(StyleListKind::AllStyles);
}

// Refuses while an edit is pending, because close would drop it. The rule analysis runs only after
// a successful open. The font dataset is opened if it is closed, but its result is ignored, so the
// caller sees only the style list's result.
DataResult LoadStyleList(TAtenaDB &atena, StyleRules &rules, int index)
{
    Dataset &styles = *atena.EnvelopeStyleQ;
    if (styles.isEditing())
        return DataResult::refusal(QStringLiteral("書式の変更を確定してください。"));
    styles.close();
    styles.setSql(StyleListText(index));
    styles.setParams(ListStatementParams());
    const DataResult opened = styles.open();
    if (!opened)
        return opened;
    rules.AfterOpenAnalysis();
    if (!atena.EnvFontQ->isActive())
        atena.EnvFontQ->open();
    return opened;
}

// The stored font row is used only when it belongs to the current style; otherwise LoadItemFonts
// gets no row and default fonts. Load errors are appended only when errors is given.
ItemFonts CurrentStyleFonts(TAtenaDB &atena, QStringList *errors)
{
    const Dataset &styles = *atena.EnvelopeStyleQ;
    const Dataset &fonts = *atena.EnvFontQ;
    std::optional<EnvFontRecord> row;
    if (hasFontRowFor(fonts, styles.value(QStringLiteral("ID"))))
        row = EnvFontRecord::FromMap(currentRowOf(fonts));
    LoadedFonts loaded = LoadItemFonts(row, styles.value(QStringLiteral("HoriVerti")).toInt(), ItemFonts {});
    if (errors)
        errors->append(loaded.errors);
    return loaded.fonts;
}

// Fails for a style with no ID or an ID of 0. The font dataset is opened if needed. The style's
// existing font row is edited, otherwise a new one is appended, and an edit already in progress is
// simply continued. Any failed setValue or post cancels the font edit.
DataResult StoreStyleFonts(TAtenaDB &atena, const ItemFonts &itemFonts)
{
    Dataset &styles = *atena.EnvelopeStyleQ;
    Dataset &fonts = *atena.EnvFontQ;
    const QVariant id = styles.value(QStringLiteral("ID"));
    if (!styles.isActive() || id.isNull() || id.toInt() == 0)
        return DataResult::failure(QStringLiteral("書式が登録されていません"));
    if (!fonts.isActive()) {
        if (const DataResult opened = fonts.open(); !opened)
            return opened;
    }
    std::optional<EnvFontRecord> existing;
    if (hasFontRowFor(fonts, id))
        existing = EnvFontRecord::FromMap(currentRowOf(fonts));
    const EnvFontRecord record = WriteItemFonts(itemFonts, id.toInt(), existing);
    DataResult begun = fonts.isEditing() ? DataResult::success() : existing ? fonts.edit() : fonts.append();
    if (!begun)
        return begun;
    const QVariantMap values = record.ToMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The row's own key is not written.
        if (it.key() == QStringLiteral("ID"))
            continue;
        if (const DataResult r = fonts.setValue(it.key(), it.value()); !r) {
            fonts.cancel();
            return r;
        }
    }
    const DataResult posted = fonts.post();
    if (!posted)
        fonts.cancel();
    return posted;
}

// Only references are kept, so the datasets, rules and dialogs must outlive this object.
StyleLifecycle::StyleLifecycle(TAtenaDB &atena, StyleRules &rules, Dialogs &dialogs, StyleLifecycleHooks hooks)
    : m_atena(atena)
    , m_rules(rules)
    , m_dialogs(dialogs)
    , m_hooks(std::move(hooks))
{
}

// Every hook is optional; an empty one does nothing.
void StyleLifecycle::call(const std::function<void()> &hook) const
{
    if (hook)
        hook();
}

// Uses the hook's text when the hook is set, otherwise the stored EnvelopeName, with null read as
// empty.
QString StyleLifecycle::nameFieldText() const
{
    if (m_hooks.styleNameText)
        return m_hooks.styleNameText();
    return textOf(m_atena.EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")));
}

ItemFonts StyleLifecycle::designerFonts() const
{
    return m_hooks.designerFonts ? m_hooks.designerFonts() : CurrentStyleFonts(m_atena);
}

DataResult StyleLifecycle::writeFontRow()
{
    return m_hooks.writeFontRow ? m_hooks.writeFontRow() : StoreStyleFonts(m_atena, designerFonts());
}

DataResult StyleLifecycle::LoadStyleList(int index)
{
    return ::LoadStyleList(m_atena, m_rules, index);
}

// Refuses while another edit is pending. The grid is disabled before the append and re-enabled
// here only if the append fails; a caller that cancels the new row later must re-enable it itself.
DataResult StyleLifecycle::beginNewRow()
{
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    if (styles.isEditing())
        return DataResult::refusal(QStringLiteral("書式の変更を確定してください。"));
    if (m_hooks.setGridEnabled)
        m_hooks.setGridEnabled(false);
    DataResult appended
        = styles.isActive() ? styles.append() : DataResult::failure(QStringLiteral("書式が開いていません"));
    if (!appended && m_hooks.setGridEnabled)
        m_hooks.setGridEnabled(true);
    return appended;
}

DataResult StyleLifecycle::ActionNewStyle()
{
    if (const DataResult begun = beginNewRow(); !begun)
        return begun;
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    // A missing paper-size hook counts as a decline: the new row is cancelled and the grid
    // re-enabled.
    if (!m_hooks.selectPaperSize || !m_hooks.selectPaperSize()) {
        styles.cancel();
        if (m_hooks.setGridEnabled)
            m_hooks.setGridEnabled(true);
        return DataResult::refusal();
    }
    DataResult result = assign(styles, {{QStringLiteral("ColCount"), 1}, {QStringLiteral("RowCount"), 1}});
    if (result && styles.value(QStringLiteral("Hagaki")).toBool())
        result = m_rules.ActionHagakiPostFrameStandard();
    // The arrange hook runs even after a failed assignment; PrintCustCode is set only while every
    // earlier step has succeeded.
    call(m_hooks.arrange);
    if (result)
        result = styles.setValue(QStringLiteral("PrintCustCode"), true);
    call(m_hooks.oneLineOptionsOff);
    call(m_hooks.focusStyleName);
    call(m_hooks.changeEnvSize);
    return result;
}

// Takes the first free number, so with はがき(1) and はがき(2) taken it returns はがき(3).
QString StyleLifecycle::NewHagakiName() const
{
    const StyleNameExists taken = m_rules.TakenStyleNames();
    for (int n = 1; n <= MaxHagakiNumber; ++n) {
        const QString name = QStringLiteral("はがき(") + QString::number(n) + u')';
        if (!taken(name))
            return name;
    }
    return {};
}

DataResult StyleLifecycle::ActionNewHagaki()
{
    if (const DataResult begun = beginNewRow(); !begun)
        return begun;
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    // The post-frame standard is applied before the postcard standard, and the name is set only
    // after changeEnvSize has run.
    DataResult result = m_rules.ActionHagakiPostFrameStandard();
    if (result)
        result = m_rules.ActionHagakiStandard();
    call(m_hooks.changeEnvSize);
    // With every はがき(n) taken the row stays nameless; registering then asks for a name.
    if (const QString name = NewHagakiName(); result && !name.isEmpty())
        result = styles.setValue(QStringLiteral("EnvelopeName"), name);
    if (result)
        result = styles.setValue(QStringLiteral("PrintCustCode"), true);
    return result;
}

// A default A4 portrait sheet (210 × 297) of 2 × 6 labels with no side margins and no column
// space; the top and bottom margins are left as the new row has them.
DataResult StyleLifecycle::ActionLabelAppend()
{
    if (const DataResult begun = beginNewRow(); !begun)
        return begun;
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    DataResult result = assign(styles,
        {
            {QStringLiteral("EnveloHeight"), 297},
            {QStringLiteral("EnveloWidth"), 210},
            {QStringLiteral("ColCount"), 2},
            {QStringLiteral("RowCount"), 6},
            {QStringLiteral("LeftMargin"), 0},
            {QStringLiteral("RightMargin"), 0},
            {QStringLiteral("ColumnSpace"), 0},
            {QStringLiteral("EnvelopeName"), m_rules.MakeNewStyleName(QStringLiteral("新登録ラベル"))},
        });
    return arrangeNewLabel(result);
}

DataResult StyleLifecycle::ActionLabelAppend(const LabelSheet &sheet)
{
    if (const DataResult begun = beginNewRow(); !begun)
        return begun;
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    EnvelopeStyleRecord style;
    // The sheet is first applied to an empty record, and its fields are then copied into the new
    // row.
    ApplyLabelSheet(style, sheet);
    DataResult result = assign(styles,
        {
            {QStringLiteral("EnveloHeight"), style.EnveloHeight},
            {QStringLiteral("EnveloWidth"), style.EnveloWidth},
            {QStringLiteral("ColCount"), style.ColCount},
            {QStringLiteral("RowCount"), style.RowCount},
            {QStringLiteral("TopMargin"), style.TopMargin},
            {QStringLiteral("BottomMargin"), style.BottomMargin},
            {QStringLiteral("LeftMargin"), style.LeftMargin},
            {QStringLiteral("RightMargin"), style.RightMargin},
            {QStringLiteral("ColumnSpace"), style.ColumnSpace},
            {QStringLiteral("PostBarCodeSize"), style.PostBarCodeSize},
            {QStringLiteral("EnvelopeName"), m_rules.MakeNewStyleName(sheet.name())},
        });
    // Said now rather than only by the check before printing; the arrangement leaves it out.
    if (result && !sheet.barcodePointSize())
        m_dialogs.message(MsgKind::Information, LabelTooSmallForBarcodeMessage(sheet), MsgButton::Ok);
    return arrangeNewLabel(result);
}

// The items are arranged on the new label and the fonts set to their defaults for its size.
DataResult StyleLifecycle::arrangeNewLabel(DataResult result)
{
    // The hooks run even after a failure, and the result is passed through unchanged;
    // PrintCustCode is set only on success.
    call(m_hooks.defaultSet);
    if (result)
        result = m_atena.EnvelopeStyleQ->setValue(QStringLiteral("PrintCustCode"), true);
    call(m_hooks.oneLineOptionsOff);
    call(m_hooks.changeEnvSize);
    call(m_hooks.focusStyleName);
    call(m_hooks.enableMarginGroup);
    return result;
}

DataResult StyleLifecycle::ActionCopyAppend()
{
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    // Refuses with no current style or while an edit is pending, since the copy is made from the
    // stored row.
    if (!styles.isActive() || styles.isEmpty())
        return DataResult::refusal();
    if (styles.isEditing())
        return DataResult::refusal(QStringLiteral("書式の変更を確定してください。"));
    const QVariant id = styles.value(QStringLiteral("ID"));
    const QString newName = m_rules.MakeNewStyleName(textOf(styles.value(QStringLiteral("EnvelopeName"))));
    // The stored font row, whether or not EnvFontQ shows it at the moment.
    Database &db = m_atena.db();
    QVariant fontId;
    if (QSqlQuery font = db.select(
            QStringLiteral("Select ID From EnvFont Where EnvID = :ID Order By ID"), {{QStringLiteral("ID"), id}});
        font.next())
        fontId = font.value(0);

    // The statements take the values as parameters; the style and its font row are copied
    // together or not at all.
    auto run = [&db](const QString &fileName, const QVariantMap &params) {
        return RunSqlFileStatement(db, fileName, params);
    };
    // Commits or rolls back only a transaction begun here; inside an outer one, that transaction
    // decides.
    const bool ownTransaction = !db.inTransaction() && db.transaction();
    DataResult result = run(StyleCopySqlFileName,
        {{QStringLiteral("ID"), id}, {QStringLiteral("NewName"), newName},
            {QStringLiteral("UserName"), GetLoginUserName()}});
    QVariant newId;
    if (result) {
        // The highest ID with the new name is taken as the copy, which relies on MakeNewStyleName
        // giving a fresh name.
        QSqlQuery query
            = db.select(QStringLiteral("Select ID From EnvelopeStyle Where EnvelopeName = :Name Order By ID DESC"),
                {{QStringLiteral("Name"), newName}});
        if (query.next())
            newId = query.value(0);
        else
            result = DataResult::failure(db.lastError());
    }
    // The copy is a style of its own: never printed, registered now (whatever the statement
    // file copied of the original's history).
    if (result)
        result = fromSql(db.exec(QStringLiteral("UPDATE EnvelopeStyle SET LastUseDateTime = NULL, "
                                                "LastUserName = NULL, RegisteredDate = :Now WHERE ID = :ID"),
            {{QStringLiteral("Now"), storedForm(db, QDateTime::currentDateTime())}, {QStringLiteral("ID"), newId}}));
    // A font row is copied only if the original had one.
    if (result && fontId.isValid() && !fontId.isNull())
        result = run(FontCopySqlFileName, {{QStringLiteral("ID"), fontId}, {QStringLiteral("NewEnvID"), newId}});
    if (ownTransaction) {
        if (result)
            db.commit();
        else
            db.rollback();
    }
    // Errors are shown here as well as returned.
    if (!result) {
        m_dialogs.error(result.message);
        return result;
    }
    // Refreshed so that the copy is in the list, then made the current row by its name.
    styles.refresh();
    styles.locate(QStringLiteral("EnvelopeName"), newName);
    return result;
}

// The style is posted before the font row is written, because StoreStyleFonts refuses a style
// whose ID is null or 0.
DataResult StyleLifecycle::postAndWriteFonts()
{
    if (const DataResult posted = m_atena.EnvelopeStyleQ->post(); !posted)
        return posted;
    return writeFontRow();
}

StylePostOutcome StyleLifecycle::ActionStylePost()
{
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    // NotEditing means there was nothing to register.
    if (!styles.isEditing())
        return StylePostOutcome::NotEditing;
    DataResult posted = DataResult::success();
    // posted still holds success when the name could not be set, so that case shows the general
    // failure message.
    auto failed = [this, &posted] {
        // A change made meanwhile by another client is named as such.
        m_dialogs.error(posted.message == RowChangedElsewhereMessage ? posted.message : StylePostFailedMessage);
        return StylePostOutcome::Failed;
    };

    const QString name = nameFieldText();
    // An empty name is stored as null before it is checked.
    if (!styles.setValue(QStringLiteral("EnvelopeName"), name.isEmpty() ? QVariant() : QVariant(name)))
        return failed();
    if (name.isEmpty()) {
        m_dialogs.error(StyleNameMissingMessage);
        call(m_hooks.focusStyleName);
        return StylePostOutcome::NameMissing;
    }

    StylePostOutcome outcome = StylePostOutcome::Registered;
    const bool isNew = styles.state() == DatasetState::Insert;
    // A new row compares its name with an empty string, so a new row with a name always takes the
    // first branch.
    const QString stored = isNew ? QString() : m_rules.OrgEnvelopeName(textOf(styles.value(QStringLiteral("ID"))));
    if (name != stored && isNew) {
        if (!(posted = postAndWriteFonts()))
            return failed();
    } else if (name != stored) {
        // Without the rename hook the answer is Cancel, and the edit stays open as Kept. Ok posts
        // the existing row under the new name, Retry registers a new style, and any other answer
        // keeps the edit.
        const MsgButton answer = m_hooks.askRename ? m_hooks.askRename() : MsgButton::Cancel;
        if (answer == MsgButton::Ok) {
            if (!(posted = postAndWriteFonts()))
                return failed();
        } else if (answer == MsgButton::Retry) {
            // The fonts shown now are those of the edited style; they complete the new one.
            const ItemFonts shown = designerFonts();
            if (!ActionStyleReNamePost())
                return failed();
            // StoreStyleFonts takes the ID of the current style row, which ActionStyleReNamePost
            // has moved to the new style.
            const DataResult written = m_hooks.writeFontRow ? m_hooks.writeFontRow() : StoreStyleFonts(m_atena, shown);
            if (!written)
                return failed();
            outcome = StylePostOutcome::RegisteredAsNew;
        } else {
            outcome = StylePostOutcome::Kept;
        }
    } else {
        // An unchanged name is saved only after a Yes confirmation.
        if (m_dialogs.message(MsgKind::Confirmation, StyleSaveQuestion(name), MsgButton::Yes | MsgButton::Cancel)
            == MsgButton::Yes) {
            if (!(posted = postAndWriteFonts()))
                return failed();
        } else {
            outcome = StylePostOutcome::Kept;
        }
    }
    // Reached on every outcome except a failure or a missing name.
    call(m_hooks.closeFontWindow);
    return outcome;
}

// Returns success without writing anything when the name is unchanged. Otherwise the edited values
// are inserted as a new row, the original's edits are cancelled, and the new row becomes current.
DataResult StyleLifecycle::ActionStyleReNamePost()
{
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    Dataset &fonts = *m_atena.EnvFontQ;
    if (!styles.isActive() || styles.isEmpty())
        return DataResult::refusal();
    const QString name = nameFieldText();
    const QString stored = m_rules.OrgEnvelopeName(textOf(styles.value(QStringLiteral("ID"))));
    if (name == stored)
        return DataResult::success();

    // The new row: every stored column of the style as edited, under the new name and creator.
    // Calculated and look-up columns are not stored; an empty column stays empty.
    QVariantMap row;
    // A server names the result columns in lower case: the columns set below are matched
    // without case so that none is listed twice.
    const QStringList setBelow = {QStringLiteral("ID"), QStringLiteral("EnvelopeName"), QStringLiteral("UserName"),
        QStringLiteral("RegisteredDate")};
    for (const FieldDef &field : styles.fields()) {
        // Counter columns are left out so that the database assigns the new ID.
        if (field.isStored() && field.type != FieldType::Counter && !setBelow.contains(field.name, Qt::CaseInsensitive))
            row.insert(field.name, storedForm(m_atena.db(), styles.value(field.name)));
    }
    row.insert(QStringLiteral("EnvelopeName"), name);
    row.insert(QStringLiteral("UserName"), GetLoginUserName());
    row.insert(QStringLiteral("RegisteredDate"), storedForm(m_atena.db(), QDateTime::currentDateTime()));
    QStringList columns, placeholders;
    QVariantMap params;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // Placeholders are numbered p0, p1, … in the map's key order, from the count so far, so
        // each one is unique and matches its column.
        const QString param = QStringLiteral("p") + QString::number(params.size());
        columns << it.key();
        placeholders << u':' + param;
        params.insert(param, it.value());
    }

    Database &db = m_atena.db();
    const bool ownTransaction = !db.inTransaction() && db.transaction();
    const SqlResult inserted
        = db.exec(QStringLiteral("INSERT INTO EnvelopeStyle (") + columns.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) + u')',
            params);
    DataResult result = fromSql(inserted);
    // When the driver reports no insert ID, the newest row with this name is taken instead.
    QVariant newId = inserted.lastInsertId;
    if (result && (!newId.isValid() || newId.isNull())) {
        QSqlQuery query
            = db.select(QStringLiteral("Select ID From EnvelopeStyle Where EnvelopeName = :Name Order By ID DESC"),
                {{QStringLiteral("Name"), name}});
        if (query.next())
            newId = query.value(0);
        else
            result = DataResult::failure(db.lastError());
    }
    if (result) {
        // The new style starts with the names, sizes and styles the designer shows; the caller
        // completes the row with the colours.
        QStringList fontColumns = {QStringLiteral("EnvID")};
        QVariantMap fontParams = {{QStringLiteral("EnvID"), newId}};
        const ItemFonts shown = designerFonts();
        // Each font item gives three columns, prefix_Name, prefix_Size and prefix_Style, with the
        // style stored as an integer.
        for (FontItem item : AllFontItems) {
            const EnvFontItemRecord stored = StoredFormOf(FontOf(shown, item));
            const QString prefix = FontItemPrefix(item);
            fontColumns << prefix + u"_Name" << prefix + u"_Size" << prefix + u"_Style";
            fontParams.insert(prefix + u"_Name", stored.Name);
            fontParams.insert(prefix + u"_Size", stored.Size);
            fontParams.insert(prefix + u"_Style", int(stored.Style));
        }
        result = fromSql(db.exec(QStringLiteral("INSERT INTO EnvFont (") + fontColumns.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (:") + fontColumns.join(QStringLiteral(", :")) + u')',
            fontParams));
    }
    if (ownTransaction) {
        if (result)
            db.commit();
        else
            db.rollback();
    }
    if (!result)
        return result;

    // The edited style keeps what it had stored.
    styles.setValue(QStringLiteral("EnvelopeName"), stored);
    // The font edit is cancelled before the style edit, so the original style keeps its stored
    // values; refreshing and locating newId then make the new style current.
    fonts.cancel();
    styles.cancel();
    if (const DataResult refreshed = styles.refresh(); !refreshed)
        return refreshed;
    styles.locate(QStringLiteral("ID"), newId);
    return DataResult::success();
}

DataResult StyleLifecycle::ActionStyleCancel()
{
    // Any answer other than Yes leaves the edit untouched and returns a refusal.
    if (m_dialogs.message(MsgKind::Confirmation, DiscardStyleEditMessage, MsgButton::Yes | MsgButton::No)
        != MsgButton::Yes)
        return DataResult::refusal();
    // Both datasets are cancelled before the hooks redraw the size and fonts from the stored row.
    m_atena.EnvFontQ->cancel();
    m_atena.EnvelopeStyleQ->cancel();
    call(m_hooks.changeEnvSize);
    call(m_hooks.applyStyleFonts);
    call(m_hooks.closeFontWindow);
    return DataResult::success();
}

DataResult StyleLifecycle::ActionStyleDelete()
{
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    const QString name = textOf(styles.value(QStringLiteral("EnvelopeName")));
    // The decline button is No, and a row owned by someone else needs Ignore first.
    if (!ConfirmDeleteOwnedRow(styles, m_dialogs, MsgKind::Confirmation, StyleDeleteQuestion(name), MsgButton::No))
        return DataResult::refusal();
    const DataResult deleted = styles.deleteRow();
    // The paper image is cleared only when no style is left; the focus and font-window hooks run
    // whether or not the delete succeeded.
    if (deleted && styles.isEmpty())
        call(m_hooks.clearPaperImage);
    call(m_hooks.focusGrid);
    call(m_hooks.closeFontWindow);
    return deleted;
}
