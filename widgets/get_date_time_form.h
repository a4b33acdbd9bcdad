#pragma once
// The date-and-time picker "日時指定": a month calendar, a time of day, month and year steps,
// and how many days the chosen moment lies from today.

#include <QDateTime>
#include <QDialog>

class QAction;
class QCalendarWidget;
class QLabel;
class QPushButton;
class QTimeEdit;
class QToolBar;

class TGetDateTimeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TGetDateTimeForm(QWidget *parent = nullptr);

    // The chosen date-time; now when the picker is created.
    QDateTime GetDateTime;

    QCalendarWidget *MonthCalendar1 = nullptr;
    QTimeEdit *TimePicker1 = nullptr;
    QLabel *LabelDateTime = nullptr;
    QLabel *LabelDaysBetween = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QAction *ActionYearBefore = nullptr; // "1年前(&1)"
    QAction *ActionYearAfter = nullptr; // "1年後(&Z)"
    QAction *ActionMonthBefore = nullptr; // "1月前(&Y)"
    QAction *ActionMonthAfter = nullptr; // "1月後(&X)"
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // cancel

    // Shows GetDateTime in the calendar, the time picker and both labels.
    void Refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void takeCalendarAndTime();
    void stepMonths(int months);
};

// Shows the picker modally with value; when the user confirms, stores the chosen date-time in
// value and returns true, otherwise leaves value as it was and returns false.
bool PickDateTime(QDateTime &value, QWidget *parent = nullptr);
