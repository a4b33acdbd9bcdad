#pragma once
// "用紙サイズ選択" of the designer: the paper list the paper-size window shows (and lets the user
// edit), the row it opens on, and taking the chosen paper into the current style.

#include "data/dataset.h"
#include "style/paper_rules.h"

#include <QString>

#include <functional>

class StyleRules;
class TAtenaDB;

// Puts the current style into edit when it is browsing; the Fixed rule of the style dataset may
// refuse (it has told the user). Success when it is already being changed.
DataResult EditStyleWhenBrowsing(RecordSet &styles);

// The paper list EnvSize ("Select *" / "From EnvSize" / "Order by EnveShu"). The table has no
// key column, so a changed or deleted row is found by the values it had when it was read.
class EnvSizeDataset : public Dataset
{
    Q_OBJECT
public:
    explicit EnvSizeDataset(Database *db, QObject *parent = nullptr);

protected:
    DataResult storeInsert(QVariantList &values) override;
    DataResult storeUpdate(const QVariantList &before, QVariantList &values) override;
    DataResult storeDelete(const QVariantList &values) override;

private:
    QVariantMap paramsOf(const QVariantList &values, const QString &prefix) const;
};

// The paper rows of a list as read.
QList<PaperSize> PaperSizesOf(const RecordSet &sizes);
// Makes current the row the paper-size window opens on (the style's paper upright, else turned,
// else the first row) and returns its position; -1 for an empty list.
int ShowPaperListRow(RecordSet &sizes, double height, double width);

// What the paper-size window hands back when it closes.
struct PaperWindowResult
{
    bool ok = false; // closed with a choice
    float TateSize = 0;
    float YokoSize = 0;
    QString Katasiki;
};

class PaperSizeChoice
{
public:
    PaperSizeChoice(TAtenaDB &atena, StyleRules &rules);

    // The paper-size window, shown modally for a style of this height and width.
    std::function<PaperWindowResult(double height, double width)> showPaperWindow;
    // Re-lays out the designer's paper image after the size changed (ActionChangeEnvSize).
    std::function<void()> relayout;

    enum class Outcome {
        Cancelled, // the window closed without a choice
        Unchanged, // the style already has the chosen size
        Changed,
        Refused, // the style could not be put into edit, or a value was refused
        Failed, // no current style
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString message;
    };

    // ActionSetEnvSize: shows the paper-size window and gives the chosen paper to the current
    // style: size, Hagaki exactly for "はがき", and a name 用紙名(n) when the style has none.
    Result ActionSetEnvSize();

    // The window's last choice in this run; Katasiki stays empty until a paper was chosen once.
    float TateSize() const { return m_last.TateSize; }
    float YokoSize() const { return m_last.YokoSize; }
    QString Katasiki() const { return m_last.Katasiki; }
    bool paperNameChosen() const { return !m_last.Katasiki.isEmpty(); }

private:
    TAtenaDB &m_atena;
    StyleRules &m_rules;
    PaperWindowResult m_last;
};
