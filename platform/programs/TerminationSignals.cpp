/*
 * A termination signal travels from a signal handler through a self-pipe to the event loop: the
 * handler writes one byte, the notifier on the read end wakes deliver(), and that emits the Qt
 * signal. The handler reaches the pipe through a process-wide descriptor, so an object that finds
 * it taken stays idle.
 */
#include "platform/programs/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kWatched[] = {SIGTERM, SIGINT};

// The handler's only way out: the write end of the self-pipe.
volatile sig_atomic_t g_writeEnd = -1;

extern "C" void onTerminationSignal(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    if (g_writeEnd >= 0)
        [[maybe_unused]] const auto written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

void setDisposition(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kWatched)
        ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_writeEnd >= 0 || ::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::deliver);
    setDisposition(onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The handler goes first and the pipe last, so that a signal arriving midway does not write to
    // a closed descriptor.
    setDisposition(SIG_DFL);
    g_writeEnd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::deliver()
{
    char drained[16];
    while (::read(m_pipe[0], drained, sizeof drained) > 0) {
    }
    // The next one is not caught: a close that hangs can still be ended.
    setDisposition(SIG_DFL);
    emit terminationRequested();
}

}  // namespace platform
