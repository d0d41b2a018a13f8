#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A private Xvfb for one test: it picks a free display number itself and
// tells it through a pipe, so parallel test runs never collide.
class XvfbServer {
public:
    // screen is Xvfb's "WxHxD"; running() is false when Xvfb is missing.
    explicit XvfbServer(const std::string& screen)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        if (m_pid > 0)
            m_name = ":" + readNumber(pipeFds[0]);
        close(pipeFds[0]);
        if (m_name == ":")
            stop();
    }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return m_pid > 0; }
    const std::string& name() const { return m_name; }

private:
    static std::string readNumber(int fd)
    {
        std::string number;
        char c = 0;
        while (true) {
            const ssize_t got = read(fd, &c, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != 1 || c == '\n')
                break;
            number += c;
        }
        return number;
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_name;
};
