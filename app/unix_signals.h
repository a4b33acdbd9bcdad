#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the main thread, so that a logout, a
// kill or a closed terminal runs the program's normal shutdown.

#include <QList>
#include <QObject>

class QSocketNotifier;

class UnixSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignalWatcher(QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
    QList<int> m_handled;
};
