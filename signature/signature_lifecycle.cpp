/*
 * Carries out the sender-block commands on the shared SignatureQ dataset of TAtenaDB. Questions
 * and errors go through Dialogs, and the window is reached only through hooks that are called only
 * when set. Frame, centring and text changes all pass through beginGeometryChange, which refuses a
 * Fixed row and otherwise puts it into edit; storing is left to ActionSignPost. SignatureResize
 * stands apart: press records the start size and point, and sizeAt derives each new size from them
 * until release.
 */
#include "signature/signature_lifecycle.h"

#include "common/platform.h"
#include "common/screen_scale.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "signature/signature_rules.h"
#include "style/style_lifecycle.h"
#include "style/style_rules.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace {

// A null column value reads as an empty string, so titles built from it stay well defined.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Columns are set in list order, and the first refusal stops the loop. The columns before it keep
// their new values and the rest stay untouched.
DataResult assign(RecordSet &set, const QList<std::pair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values) {
        if (const DataResult r = set.setValue(name, value); !r)
            return r;
    }
    return DataResult::success();
}

// One shared refusal, made without a message text, is returned whenever the current block is
// Fixed.
const DataResult FixedRefusal = DataResult::refusal();

} // namespace

// Reuses the style list analysis and maps its EnvSQL0, EnvSQL1 and EnvSort0 onto the signature
// fields in that order.
SignatureListQuery AnalyseSignatureListQuery(const QString &sql)
{
    const StyleListQueryParts parts = AnalyseStyleListQuery(sql);
    return {parts.EnvSQL0, parts.EnvSQL1, parts.EnvSort0};
}

SignatureLifecycle::SignatureLifecycle(
    TAtenaDB &atena, SignatureRules &rules, Dialogs &dialogs, SignatureLifecycleHooks hooks)
    : m_atena(atena)
    , m_rules(rules)
    , m_dialogs(dialogs)
    , m_hooks(std::move(hooks))
{
}

void SignatureLifecycle::call(const std::function<void()> &hook) const
{
    if (hook)
        hook();
}

DataResult SignatureLifecycle::ActionNewSignAppend(const EnvelopeStyleRecord &style)
{
    Dataset &signatures = *m_atena.SignatureQ;
    // The tab is shown before any check, so even a refused command brings the sender-block page to
    // the front.
    call(m_hooks.showSignTab);
    if (signatures.isEditing())
        return DataResult::refusal(QStringLiteral("署名の変更を確定してください。"));
    if (!signatures.isActive())
        return DataResult::failure(QStringLiteral("署名が開いていません"));
    // The title is chosen from the stored titles before the new row exists.
    const QString title = m_rules.MakeNewTitle(NewSignatureBaseTitle);
    // The grid stays disabled while the new row is pending. Only a failed append turns it back on
    // here.
    if (m_hooks.setGridEnabled)
        m_hooks.setGridEnabled(false);
    if (const DataResult appended = signatures.append(); !appended) {
        if (m_hooks.setGridEnabled)
            m_hooks.setGridEnabled(true);
        return appended;
    }
    const SignatureGeometry g = NewSignatureGeometry(style);
    // The preview is refreshed and the result returned even if a value is refused partway. In that
    // case the row stays appended with the values set so far.
    const DataResult result = assign(signatures,
        {
            {QStringLiteral("Title"), title},
            {QStringLiteral("SignatureImage"), NewSignatureTemplate()},
            {QStringLiteral("FTop"), g.FTop},
            {QStringLiteral("FLeft"), g.FLeft},
            {QStringLiteral("FWidth"), g.FWidth},
            {QStringLiteral("FHeight"), g.FHeight},
            {QStringLiteral("TTop"), g.TTop},
            {QStringLiteral("TLeft"), g.TLeft},
            {QStringLiteral("FPenStyle"), 0},
            {QStringLiteral("FRoundRect"), false},
            {QStringLiteral("FPenWidth"), 1},
            {QStringLiteral("FPrint"), true},
            {QStringLiteral("UserName"), GetLoginUserName()},
            {QStringLiteral("Fixed"), false},
        });
    call(m_hooks.refreshPreview);
    return result;
}

DataResult SignatureLifecycle::ActionSignCopyAppend()
{
    Dataset &signatures = *m_atena.SignatureQ;
    call(m_hooks.showSignTab);
    // Unlike the new-block command, a closed or empty list is refused without a message.
    if (!signatures.isActive() || signatures.isEmpty())
        return DataResult::refusal();
    if (signatures.isEditing())
        return DataResult::refusal(QStringLiteral("署名の変更を確定してください。"));
    const QVariant id = signatures.value(QStringLiteral("ID"));
    const QString newTitle = m_rules.MakeNewTitle(textOf(signatures.value(QStringLiteral("Title"))));
    // The current time is bound as text with milliseconds as the Time parameter.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));

    // The statement file takes the values as parameters; the copy is made in one step or not.
    Database &db = m_atena.db();
    // Only a transaction opened here is committed or rolled back here. If one is already open, the
    // copy joins it and its end is left to the caller. If transaction() fails, the statements run
    // without one.
    const bool ownTransaction = !db.inTransaction() && db.transaction();
    DataResult result = RunSqlFileStatement(db, SignatureCopySqlFileName,
        {{QStringLiteral("ID"), id}, {QStringLiteral("NewTitle"), newTitle},
            {QStringLiteral("UserName"), GetLoginUserName()}, {QStringLiteral("Time"), now}});
    QVariant newId;
    if (result) {
        // The copy is found by its new title. Should several rows share that title, the one with
        // the highest ID is taken; no row at all turns the result into a failure.
        QSqlQuery query = db.select(QStringLiteral("Select ID From Signature Where Title = :Title Order By ID DESC"),
            {{QStringLiteral("Title"), newTitle}});
        if (query.next())
            newId = query.value(0);
        else
            result = DataResult::failure(db.lastError());
    }
    // The copy is a block of its own: not printed yet, whatever the statement file copied.
    if (result)
        result = db.exec(QStringLiteral("UPDATE Signature SET LastUseDateTime = NULL WHERE ID = :ID"),
                     {{QStringLiteral("ID"), newId}})
            ? DataResult::success()
            : DataResult::failure(db.lastError());
    if (ownTransaction) {
        if (result)
            db.commit();
        else
            db.rollback();
    }
    // The error dialog is shown only after the transaction has been closed.
    if (!result) {
        m_dialogs.error(result.message);
        return result;
    }
    signatures.refresh();
    // After the refresh the copy is made current by its ID. If it cannot be located, the first row
    // is taken instead.
    if (!signatures.locate(QStringLiteral("ID"), newId))
        signatures.first();
    call(m_hooks.refreshPreview);
    return result;
}

DataResult SignatureLifecycle::ActionSignPost(const QString &html)
{
    Dataset &signatures = *m_atena.SignatureQ;
    if (!signatures.isActive() || signatures.isEmpty())
        return DataResult::refusal();
    const QString title = textOf(signatures.value(QStringLiteral("Title")));
    // Any answer but Yes refuses without touching the row.
    if (m_dialogs.message(MsgKind::Information, SignatureSaveQuestion(title), MsgButton::Yes | MsgButton::Cancel)
        != MsgButton::Yes)
        return DataResult::refusal();
    if (!signatures.isEditing()) {
        if (const DataResult begun = signatures.edit(); !begun)
            return begun;
    }
    // The text is stored as UTF-8 bytes, the encoding SenderHtmlFromStored tries first.
    if (const DataResult set = signatures.setValue(QStringLiteral("SignatureImage"), html.toUtf8()); !set)
        return set;
    const DataResult posted = signatures.post();
    // A failed post without a message gets a generic error text.
    if (!posted)
        m_dialogs.error(posted.message.isEmpty() ? QStringLiteral("登録に失敗しました！！") : posted.message);
    // The grid follows the row state: it is enabled once the post has left edit, and stays
    // disabled while a failed post leaves the row editing.
    if (m_hooks.setGridEnabled)
        m_hooks.setGridEnabled(!signatures.isEditing());
    return posted;
}

DataResult SignatureLifecycle::ActionSignCancel()
{
    // The question is asked whatever state the row is in. After Yes, cancel runs and the grid is
    // enabled unconditionally.
    if (m_dialogs.message(MsgKind::Confirmation, DiscardSignatureEditMessage, MsgButton::Yes | MsgButton::No)
        != MsgButton::Yes)
        return DataResult::refusal();
    m_atena.SignatureQ->cancel();
    if (m_hooks.setGridEnabled)
        m_hooks.setGridEnabled(true);
    call(m_hooks.refreshPreview);
    return DataResult::success();
}

DataResult SignatureLifecycle::ActionSignDelete()
{
    Dataset &signatures = *m_atena.SignatureQ;
    const QString title = textOf(signatures.value(QStringLiteral("Title")));
    // Without confirmation nothing is deleted. After a delete attempt the preview refreshes
    // whether or not the delete succeeded.
    if (!ConfirmDeleteOwnedRow(
            signatures, m_dialogs, MsgKind::Information, SignatureDeleteQuestion(title), MsgButton::Abort))
        return DataResult::refusal();
    const DataResult deleted = signatures.deleteRow();
    call(m_hooks.refreshPreview);
    return deleted;
}

DataResult SignatureLifecycle::beginGeometryChange()
{
    Dataset &signatures = *m_atena.SignatureQ;
    if (!signatures.isActive() || signatures.isEmpty())
        return DataResult::refusal();
    // The lock holds for the creator as well until the Fixed box is cleared.
    if (m_rules.CurrentIsFixed())
        return FixedRefusal;
    // A row already in edit is left there, so its pending change carries on. Otherwise edit() runs
    // the beforeEdit hook, which refuses a row that another user has Fixed.
    return signatures.isEditing() ? DataResult::success() : signatures.edit();
}

DataResult SignatureLifecycle::ActionSignCenterringW(double labelWidth)
{
    if (const DataResult begun = beginGeometryChange(); !begun)
        return begun;
    Dataset &signatures = *m_atena.SignatureQ;
    const double width = signatures.value(QStringLiteral("FWidth")).toDouble();
    // The frame keeps its width and is centred. For example, a 100 mm label and an 80 mm frame
    // give an FLeft of 10.
    const DataResult result = signatures.setValue(QStringLiteral("FLeft"), CentredLeftKeepingWidth(labelWidth, width));
    call(m_hooks.refreshPreview);
    return result;
}

DataResult SignatureLifecycle::ActionSignCenterringL(double labelWidth)
{
    if (const DataResult begun = beginGeometryChange(); !begun)
        return begun;
    Dataset &signatures = *m_atena.SignatureQ;
    const double left = signatures.value(QStringLiteral("FLeft")).toDouble();
    // The frame keeps its left edge and gets the same margin on the right. For example, a 100 mm
    // label and an FLeft of 15 give an FWidth of 70.
    const DataResult result = signatures.setValue(QStringLiteral("FWidth"), CentredWidthKeepingLeft(labelWidth, left));
    call(m_hooks.refreshPreview);
    return result;
}

DataResult SignatureLifecycle::MoveFrameTo(double topMm, double leftMm)
{
    if (const DataResult begun = beginGeometryChange(); !begun)
        return begun;
    // Unlike the centring commands, this does not refresh the preview.
    return assign(*m_atena.SignatureQ, {{QStringLiteral("FTop"), topMm}, {QStringLiteral("FLeft"), leftMm}});
}

DataResult SignatureLifecycle::ResizeFrame(double widthMm, double heightMm)
{
    if (const DataResult begun = beginGeometryChange(); !begun)
        return begun;
    return assign(*m_atena.SignatureQ, {{QStringLiteral("FWidth"), widthMm}, {QStringLiteral("FHeight"), heightMm}});
}

DataResult SignatureLifecycle::SetText(const QString &html)
{
    if (const DataResult begun = beginGeometryChange(); !begun)
        return begun;
    // Text changes go through the same Fixed check, so the text of a Fixed block cannot change.
    return m_atena.SignatureQ->setValue(QStringLiteral("SignatureImage"), html.toUtf8());
}

DataResult SignatureLifecycle::SetFixed(bool fixed)
{
    Dataset &signatures = *m_atena.SignatureQ;
    // The creator check comes before edit(), so a click by anyone else never puts the row into
    // edit.
    if (!m_rules.CurrentCreatorFlagsEditable())
        return DataResult::refusal();
    if (!signatures.isEditing()) {
        if (const DataResult begun = signatures.edit(); !begun)
            return begun;
    }
    return signatures.setValue(QStringLiteral("Fixed"), fixed);
}

StyleListResort SignatureLifecycle::ResortList(
    const QString &fieldName, TitleArrow arrow, const QString &selection, const QString &listOrder)
{
    Dataset &signatures = *m_atena.SignatureQ;
    StyleListResort outcome;
    outcome.arrow = arrow;
    outcome.queryText = signatures.sql();
    const FieldDef *field = signatures.field(fieldName);
    // Computed columns cannot be sorted in the query; a pending change would be lost.
    if (!field || field->isComputed() || !signatures.isActive() || signatures.isEditing())
        return outcome;
    const StyleSortStep step = NextStyleListSort(signatures.sql(), listOrder, field->name.toLower(), arrow);
    // Reactions are held back while ApplyListOrder reopens the query. The earlier setting is
    // restored afterwards rather than cleared, so an outer suspension still holds.
    const bool wasSuspended = m_rules.reactionsSuspended();
    m_rules.setReactionsSuspended(true);
    const DataResult applied = ApplyListOrder(signatures, selection, step.orderClause);
    m_rules.setReactionsSuspended(wasSuspended);
    // The statement is read again after the attempt, so a failure reports whatever statement the
    // dataset now holds.
    outcome.queryText = signatures.sql();
    if (!applied) {
        outcome.error = applied.message;
        return outcome;
    }
    outcome.sorted = true;
    // The arrow changes only on success; every early return carries the incoming arrow.
    outcome.arrow = step.arrow;
    return outcome;
}

bool SignatureResize::HitsCorner(QPoint pressPx, int panelRight, int panelBottom)
{
    // Both distances must be strictly below CornerPx. For example, a press at (385, 219) against a
    // corner at (400, 230) is 15 and 11 pixels away and hits, while an x distance of exactly 20
    // misses.
    return std::abs(pressPx.x() - panelRight) < CornerPx && std::abs(pressPx.y() - panelBottom) < CornerPx;
}

bool SignatureResize::press(
    QPoint pressPx, int panelRight, int panelBottom, double startWidthMm, double startHeightMm, bool fixed)
{
    // Each press clears the previous drag first, so a missed press leaves no resize running.
    m_active = false;
    if (fixed || !HitsCorner(pressPx, panelRight, panelBottom))
        return false;
    m_active = true;
    m_press = pressPx;
    m_startWidth = startWidthMm;
    m_startHeight = startHeightMm;
    return true;
}

std::pair<double, double> SignatureResize::sizeAt(QPoint pointPx) const
{
    // Travel is converted to millimetres and rounded with halves to even: 2.5 mm becomes 2 and 3.5
    // mm becomes 4. Travel left or up gives negative steps that shrink the start size.
    const double dw = double(RoundHalfEven(PixelsToMm(pointPx.x() - m_press.x())));
    const double dh = double(RoundHalfEven(PixelsToMm(pointPx.y() - m_press.y())));
    return {m_startWidth + dw, m_startHeight + dh};
}
