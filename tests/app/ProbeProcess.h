/*
 * Starts an instance_probe process and lets a test converse with it through its standard streams.
 * Construction launches it, readLine collects its output line by line, and quit ends it by closing
 * its input; the destructor kills a probe that is still running. The waits block with a timeout,
 * so the test needs no event loop.
 */
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <memory>

// One running instance_probe (see probe/instance_probe.cpp).
class ProbeProcess {
public:
    static QString program() { return QStringLiteral(LUMORA_BINARY_DIR "/tests/instance_probe"); }

    explicit ProbeProcess(const QStringList& arguments, const QProcessEnvironment& environment =
                                                            QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        // Only standard output reaches readLine; the probe's errors go to the test's own standard
        // error and cannot mix with the expected lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program(), arguments);
        m_process.waitForStarted(10000);
    }
    ~ProbeProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // The next line the probe prints; empty after the timeout or its end.
    QString readLine(int timeoutMs = 20000)
    {
        // One deadline covers the whole loop, so output arriving in pieces does not restart the
        // timeout.
        QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return m_process.canReadLine() ? nextLine() : QString();
        }
        return nextLine();
    }

    // Ends a probe the way the tests end a copy of the program: normally.
    bool quit(int timeoutMs = 20000)
    {
        // The probe's read then returns 0 and it leaves its event loop.
        m_process.closeWriteChannel();
        return m_process.waitForFinished(timeoutMs);
    }
    bool waitForExit(int timeoutMs = 20000) { return m_process.waitForFinished(timeoutMs); }
    // SIGKILL cannot be caught, so the probe gets no chance to run its own cleanup.
    void killHard()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        m_process.waitForFinished(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    int exitCode() const { return m_process.exitCode(); }

private:
    QString nextLine() { return QString::fromLocal8Bit(m_process.readLine()).trimmed(); }

    QProcess m_process;
};
