/*
 * Counts idle time on a 5-second timer against the last activity read from the injectable clock.
 * Each tick emits the idle time as text, asks once for the warning at 25 minutes and, at 30, stops
 * the timer and asks for termination. noteActivity restarts the count and withdraws a warning that
 * is showing.
 */
#include "app/idle_watch.h"

IdleWatch::IdleWatch(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &IdleWatch::tick);
}

void IdleWatch::start()
{
    // Counts from the start, so idle time before start is not counted.
    m_lastActivity = now();
    m_timer.start();
}

void IdleWatch::stop()
{
    m_timer.stop();
}

QString IdleWatch::formatIdle(qint64 seconds)
{
    // A clock set back would give a negative count; it is shown as zero.
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void IdleWatch::noteActivity()
{
    m_lastActivity = now();
    emit idleTextChanged(formatIdle(0));
    if (m_warningShowing) {
        m_warningShowing = false;
        emit warningDismissed();
    }
}

void IdleWatch::tick()
{
    const qint64 seconds = m_lastActivity.secsTo(now());
    emit idleTextChanged(formatIdle(seconds));
    const qint64 minutes = seconds / 60;
    // The flag keeps the warning from being sent again on every later tick.
    if (minutes >= WarningMinutes && !m_warningShowing) {
        m_warningShowing = true;
        emit warningRequested(QStringLiteral("長時間アイドル状態のため、5分後に強制終了します"));
    }
    if (minutes >= TerminateMinutes) {
        // Disabled first, so the shutdown starts only once.
        m_timer.stop();
        emit terminateRequested();
    }
}
