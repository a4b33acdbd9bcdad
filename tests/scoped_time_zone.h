#pragma once
// Runs a part of a test as on a computer in another time zone (TZ), restored at the end of
// the scope. An empty name keeps this computer's zone.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray &zone)
        : m_saved(qgetenv("TZ"))
        , m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_changed(!zone.isEmpty())
    {
        if (!m_changed)
            return;
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (!m_changed)
            return;
        if (m_hadZone)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_saved;
    bool m_hadZone;
    bool m_changed;
};
