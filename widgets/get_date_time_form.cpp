/*
 * Builds the date-time picker around one value, GetDateTime. Calendar clicks and time edits
 * combine into it, and the toolbar steps move it by months. Refresh then writes it back into every
 * control with their signals blocked. PickDateTime runs the form modally, seeds it with the
 * caller's value when that value is valid, and copies the result back only on OK.
 */
#include "widgets/get_date_time_form.h"

#include "common/date_steps.h"

#include <QAction>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

TGetDateTimeForm::TGetDateTimeForm(QWidget *parent)
    : QDialog(parent)
    , GetDateTime(CombineDateAndTime(QDate::currentDate(), QTime::currentTime()))
{
    setObjectName(QStringLiteral("GetDateTimeForm"));
    setWindowTitle(QStringLiteral("日時指定"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action captures its own month count: -12 and 12 step a year, -1 and 1 a month. The
    // ampersand in a caption marks its accelerator key.
    auto addStep = [this](QAction *&action, const char *name, const QString &caption, int months) {
        action = ToolBar1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, months] { stepMonths(months); });
    };
    addStep(ActionYearBefore, "ActionYearBefore", QStringLiteral("1年前(&1)"), -12);
    addStep(ActionMonthBefore, "ActionMonthBefore", QStringLiteral("1月前(&Y)"), -1);
    addStep(ActionMonthAfter, "ActionMonthAfter", QStringLiteral("1月後(&X)"), 1);
    addStep(ActionYearAfter, "ActionYearAfter", QStringLiteral("1年後(&Z)"), 12);

    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    TimePicker1 = new QTimeEdit(this);
    TimePicker1->setObjectName(QStringLiteral("TimePicker1"));
    TimePicker1->setDisplayFormat(QStringLiteral("H:mm:ss"));

    LabelDateTime = new QLabel(this);
    LabelDateTime->setObjectName(QStringLiteral("LabelDateTime"));
    LabelDaysBetween = new QLabel(this);
    LabelDaysBetween->setObjectName(QStringLiteral("LabelDaysBetween"));

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // OK is the dialog's default button, so Enter accepts the dialog.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("キャンセル"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(TimePicker1);
    timeRow->addStretch();
    timeRow->addWidget(LabelDaysBetween);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabelDateTime);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(MonthCalendar1);
    layout->addLayout(timeRow);
    layout->addLayout(buttons);

    // A click in the calendar or a new time of day makes the new date-time.
    connect(MonthCalendar1, &QCalendarWidget::selectionChanged, this, &TGetDateTimeForm::takeCalendarAndTime);
    connect(TimePicker1, &QTimeEdit::timeChanged, this, &TGetDateTimeForm::takeCalendarAndTime);
}

void TGetDateTimeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refresh runs on show because PickDateTime may set GetDateTime after construction. Without
    // it, the controls would still show the moment the form was created.
    Refresh();
}

void TGetDateTimeForm::Refresh()
{
    // Setting the controls must not feed back into GetDateTime.
    const QSignalBlocker calendarBlocker(MonthCalendar1);
    const QSignalBlocker timeBlocker(TimePicker1);
    MonthCalendar1->setSelectedDate(GetDateTime.date());
    TimePicker1->setTime(GetDateTime.time());
    LabelDateTime->setText(DateTimeLabelText(GetDateTime));
    LabelDaysBetween->setText(DaysBetweenLabelText(DaysFromTodayMidnight(GetDateTime, QDate::currentDate())));
}

void TGetDateTimeForm::takeCalendarAndTime()
{
    // Both controls are read together, so changing only the time keeps the selected date, and
    // changing only the date keeps the time.
    GetDateTime = CombineDateAndTime(MonthCalendar1->selectedDate(), TimePicker1->time());
    // Refresh updates both labels after each change as well.
    Refresh();
}

void TGetDateTimeForm::stepMonths(int months)
{
    // StepMonths moves the whole date-time, and Refresh then moves the calendar's selection to
    // match.
    GetDateTime = StepMonths(GetDateTime, months);
    Refresh();
}

bool PickDateTime(QDateTime &value, QWidget *parent)
{
    TGetDateTimeForm form(parent);
    // An invalid value leaves the picker on the current moment set in the constructor.
    if (value.isValid())
        form.GetDateTime = value;
    if (form.exec() != QDialog::Accepted)
        return false;
    // Only an accepted dialog writes value.
    value = form.GetDateTime;
    return true;
}
