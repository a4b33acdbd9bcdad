#pragma once
// The sender-block commands of the designer without a window: new block, copy, register,
// cancel, delete, centring, the frame dragged or resized on the paper image, the text typed in
// the editor, the Fixed box, and re-sorting the list by a column title. The record rules stay
// with SignatureRules; the steps that belong to the window come in as hooks.

#include "common/dialogs.h"
#include "data/record_set.h"
#include "style/style_list_sort.h"
#include "style/style_record.h"

#include <QPoint>
#include <QString>

#include <functional>

class SignatureRules;
class TAtenaDB;

struct SignatureLifecycleHooks
{
    std::function<void()> showSignTab; // the designer's page control to "署名"
    std::function<void(bool enabled)> setGridEnabled; // SignDBGrid
    std::function<void()> refreshPreview; // "署名位置・文字DB⇒画面"
};

// The sort statement of the list window: the query kept when the window was made, split.
struct SignatureListQuery
{
    QString SignatureSQL0; // lower-cased
    QString SignatureSQL1; // before "order", trimmed
    QString SignatureSort0; // from "order" on, trimmed
};
SignatureListQuery AnalyseSignatureListQuery(const QString &sql);

class SignatureLifecycle
{
public:
    SignatureLifecycle(TAtenaDB &atena, SignatureRules &rules, Dialogs &dialogs, SignatureLifecycleHooks hooks = {});

    SignatureLifecycleHooks &hooks() { return m_hooks; }

    // "新規署名": a new row in the inserting state on the style's paper, titled New(n)_タイトルを入力,
    // with the template's text, owned by the user.
    DataResult ActionNewSignAppend(const EnvelopeStyleRecord &style);
    // "コピーして新規": a stored copy of the current block owned by the user, titled New(n)_ + the
    // title after its first "_", made current. One transaction; every value bound.
    DataResult ActionSignCopyAppend();
    // "登録": asks, then stores the editor's rich text (HTML) and posts.
    DataResult ActionSignPost(const QString &html);
    // "ｷｬﾝｾﾙ": asks, then drops the pending change.
    DataResult ActionSignCancel();
    // "削除": the foreign question, the question, then the delete rule.
    DataResult ActionSignDelete();

    // "ｾﾝﾀﾘﾝｸﾞ(幅優先)" and "ｾﾝﾀﾘﾝｸﾞ(余白優先)" on a label of this width.
    DataResult ActionSignCenterringW(double labelWidth);
    DataResult ActionSignCenterringL(double labelWidth);

    // The frame dragged: its top and left from the label's corner, millimetres.
    DataResult MoveFrameTo(double topMm, double leftMm);
    // The frame's size (the corner dragged, or typed).
    DataResult ResizeFrame(double widthMm, double heightMm);
    // The editor's text changed: the row goes into edit and takes the text.
    DataResult SetText(const QString &html);
    // The Fixed box clicked: for the creator only (refused for anybody else).
    DataResult SetFixed(bool fixed);

    // A click on the list window's title of fieldName carrying `arrow`; listOrder is
    // SignatureSort0 and selection SignatureSQL1 of the window.
    StyleListResort ResortList(
        const QString &fieldName, TitleArrow arrow, const QString &selection, const QString &listOrder);

private:
    // Puts the row into edit (the Fixed rule applies); refused while the block is Fixed.
    DataResult beginGeometryChange();
    void call(const std::function<void()> &hook) const;

    TAtenaDB &m_atena;
    SignatureRules &m_rules;
    Dialogs &m_dialogs;
    SignatureLifecycleHooks m_hooks;
};

// Resizing the frame by its corner on the paper image: a press strictly within 20 pixels of
// the panel's bottom-right corner (both directions) starts it, unless the block is Fixed; each
// move sets the size to the start size plus the mouse's travel in whole millimetres (halves to
// even).
class SignatureResize
{
public:
    static constexpr int CornerPx = 20;

    // panelRight and panelBottom: the panel's left + width and top + height, in the pixels of
    // the print area, like the press point.
    static bool HitsCorner(QPoint pressPx, int panelRight, int panelBottom);

    bool press(QPoint pressPx, int panelRight, int panelBottom, double startWidthMm, double startHeightMm, bool fixed);
    // The size for the mouse at pointPx.
    std::pair<double, double> sizeAt(QPoint pointPx) const;
    void release() { m_active = false; }
    bool isActive() const { return m_active; }

private:
    bool m_active = false;
    QPoint m_press;
    double m_startWidth = 0;
    double m_startHeight = 0;
};
