/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal. The C handler only writes the signal number
 * as one byte into a connected socket pair. A QSocketNotifier on the other end wakes the main
 * event loop, and readSignal reads the byte and emits terminationRequested. The socket pair is
 * shared state in the file, so the handler can reach it without touching any Qt object.
 */
#include "app/unix_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// The two ends of the socket pair; both stay -1 when socketpair fails.
int signalPipe[2] = {-1, -1};

// The signals that end the program through its shutdown. SIGHUP comes when the terminal is
// closed or the session ends.
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void handleSignal(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    // write is one of the few calls a signal handler may make. The signal numbers used here fit in
    // one byte, and the result is ignored because the handler can do nothing about it.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

UnixSignalWatcher::UnixSignalWatcher(QObject *parent)
    : QObject(parent)
{
    // When the socket pair cannot be made, no handler is installed, the notifier stays null and
    // the signals keep their previous handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatcher::readSignal);
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : EndingSignals) {
        struct sigaction before = {};
        sigaction(signalNumber, nullptr, &before);
        // A hang-up ignored from the start (nohup) stays ignored.
        if (signalNumber == SIGHUP && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signalNumber, &action, nullptr);
        // Only the signals actually taken over are recorded, so the destructor resets just those
        // to their default handling.
        m_handled.append(signalNumber);
    }
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    for (const int signalNumber : std::as_const(m_handled))
        signal(signalNumber, SIG_DFL);
}

void UnixSignalWatcher::readSignal()
{
    char byte = 0;
    // One byte is taken per notification; each byte becomes one emission carrying the signal
    // number.
    if (::read(signalPipe[1], &byte, 1) == 1)
        emit terminationRequested(static_cast<int>(byte));
}
