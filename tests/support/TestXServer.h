#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A private X server for one test. The server picks a free display number
// itself and tells it through a pipe (-displayfd), so parallel runs never
// collide. running() is false when the server is missing or fails to start.
class TestXServer {
public:
    // Xvfb with one screen of "WxHxD": one mode, no timings, no switching;
    // options such as {"-cc", "1"} (the default visual's class) follow.
    struct Xvfb {
        std::string screen;
        std::vector<std::string> options = {};
    };
    // Xorg on its dummy driver: a primary output with the standard VESA
    // modes and real timings, and real mode switching through RandR.
    struct DummyXorg {
        int depth;
    };

    explicit TestXServer(const Xvfb& xvfb)
    {
        std::vector<std::string> command = {"Xvfb", "-screen", "0", xvfb.screen, "-nolisten", "tcp"};
        command.insert(command.end(), xvfb.options.begin(), xvfb.options.end());
        start(std::move(command));
    }
    explicit TestXServer(const DummyXorg& xorg)
        : m_folder(makeFolder())
    {
        if (!m_folder.empty())
            start(dummyXorgCommand(xorg.depth, m_folder));
    }
    ~TestXServer()
    {
        stop();
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    bool running() const { return m_pid > 0; }
    const std::string& name() const { return m_name; }

private:
    static std::vector<std::string> dummyXorgCommand(int depth, const std::string& folder)
    {
        const std::string config = folder + "/dummy.conf";
        std::ofstream(config) << "Section \"ServerFlags\"\n"
                                 "  Option \"AutoAddDevices\" \"false\"\n"
                                 "  Option \"DontVTSwitch\" \"true\"\n"
                                 "EndSection\n"
                                 "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
                                 "  VideoRam 64000\nEndSection\n"
                                 "Section \"Monitor\"\n  Identifier \"monitor\"\n"
                                 "  HorizSync 5.0 - 1000.0\n  VertRefresh 5.0 - 200.0\nEndSection\n"
                                 "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
                                 "  Monitor \"monitor\"\n  DefaultDepth "
                              << depth << "\n  SubSection \"Display\"\n    Depth " << depth
                              << "\n    Modes \"1024x768\" \"800x600\"\n  EndSubSection\nEndSection\n";
        return {"Xorg", "-config", config, "-logfile", folder + "/Xorg.log", "-noreset", "-nolisten", "tcp",
                "-keeptty", "-novtswitch"};
    }

    static std::string makeFolder()
    {
        char pattern[] = "/tmp/lumora-x-XXXXXX";
        return mkdtemp(pattern) ? std::string(pattern) : std::string();
    }

    void start(std::vector<std::string> arguments)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        arguments.push_back("-displayfd");
        arguments.push_back(std::to_string(pipeFds[1]));
        m_pid = fork();
        if (m_pid == 0) {
            close(pipeFds[0]);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            if (!std::freopen("/dev/null", "w", stderr))
                _exit(126);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        if (m_pid > 0)
            m_name = ":" + readNumber(pipeFds[0]);
        close(pipeFds[0]);
        if (m_name == ":")
            stop();
    }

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

    std::string m_folder;
    pid_t m_pid = -1;
    std::string m_name;
};
