#pragma once
// Ends a forgotten session: a warning after 25 idle minutes, the shutdown after 30.
// Only key releases and left-button releases count as activity. The clock is injectable.

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class IdleWatch : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr int TickMs = 5000;
    static constexpr int WarningMinutes = 25;
    static constexpr int TerminateMinutes = 30;

    explicit IdleWatch(QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Starts the 5-second tick and counts from now.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // A key release or left-button release anywhere in the program.
    void noteActivity();
    // The caution window's cancel button.
    void resetActivity() { m_lastActivity = now(); }
    // One tick of the timer; public so tests can drive it without waiting.
    void tick();

    bool warningShowing() const { return m_warningShowing; }
    QDateTime lastActivityTime() const { return m_lastActivity; }
    static QString formatIdle(qint64 seconds);

signals:
    void idleTextChanged(const QString &text); // "hh:mm:ss" for status panel 3
    void warningRequested(const QString &message);
    void warningDismissed();
    void terminateRequested();

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    QTimer m_timer;
    Clock m_clock;
    QDateTime m_lastActivity;
    bool m_warningShowing = false;
};
