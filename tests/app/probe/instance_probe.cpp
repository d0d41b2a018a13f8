// A copy of the program reduced to its single-instance behaviour, for the
// tests to start as real processes:
//
//   instance_probe NAME [--window=normal|maximized|minimized] [--window-after=MS]
//                       [--window-wait=MS] [--barrier=FILE] [--check-barrier=FILE]
//                       [--stay] [--no-activate]
//
// It registers under NAME, asks whether it must end, and prints
// "exceeded=0|1 pid=P". A copy that must end exits at once unless --stay
// is given; the others run until their standard input closes. With --window
// it shows a window in that state and listens for raise requests, printing
// "raised state=S token=T" for each; --window-after shows it only that
// long after the check, as a copy still starting up would. --window-wait
// sets how long the check waits for an earlier copy's window. With --barrier it first waits for a
// shared lock on FILE, which the test holds exclusively until all copies
// are ready to go at once. --check-barrier waits the same way between
// registering (printing "registered") and asking, so that every copy is in
// the table before any of them asks.

#include "app/COXInstanceManager.h"
#include "app/InstanceWindowListener.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <QWidget>

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Options {
    QString name;
    QString window;
    QString barrier;
    QString checkBarrier;
    int windowAfterMs = 0;
    int windowWaitMs = -1;
    bool stay = false;
    bool activate = true;
};

Options parse(const QStringList& arguments)
{
    Options options;
    options.name = arguments.value(1);
    for (const QString& argument : arguments.mid(2)) {
        if (argument.startsWith(QLatin1String("--window=")))
            options.window = argument.section(QLatin1Char('='), 1);
        else if (argument.startsWith(QLatin1String("--window-after=")))
            options.windowAfterMs = argument.section(QLatin1Char('='), 1).toInt();
        else if (argument.startsWith(QLatin1String("--window-wait=")))
            options.windowWaitMs = argument.section(QLatin1Char('='), 1).toInt();
        else if (argument.startsWith(QLatin1String("--barrier=")))
            options.barrier = argument.section(QLatin1Char('='), 1);
        else if (argument.startsWith(QLatin1String("--check-barrier=")))
            options.checkBarrier = argument.section(QLatin1Char('='), 1);
        else if (argument == QLatin1String("--stay"))
            options.stay = true;
        else if (argument == QLatin1String("--no-activate"))
            options.activate = false;
    }
    return options;
}

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void waitAtBarrier(const QString& file, const QString& announcement)
{
    const int fd = ::open(qPrintable(file), O_RDONLY | O_CLOEXEC);
    say(announcement);
    if (fd >= 0) {
        ::flock(fd, LOCK_SH);
        ::close(fd);
    }
}

QString stateName(const QWidget& window)
{
    if (window.isMinimized())
        return QStringLiteral("minimized");
    if (window.isMaximized())
        return QStringLiteral("maximized");
    return QStringLiteral("normal");
}

void showIn(QWidget& window, const QString& state, const QString& title)
{
    window.resize(320, 200);
    window.setWindowTitle(QStringLiteral("instance probe: ") + title);
    if (state == QLatin1String("maximized"))
        window.showMaximized();
    else if (state == QLatin1String("minimized"))
        window.showMinimized();
    else
        window.show();
}

}  // namespace

int main(int argc, char** argv)
{
    // As in the program, the manager comes before the application object.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Options options = parse(arguments);
    if (!options.barrier.isEmpty())
        waitAtBarrier(options.barrier, QStringLiteral("waiting"));

    auto manager = std::make_unique<COXInstanceManager>(options.name, 0);
    if (options.windowWaitMs >= 0)
        manager->setWindowWait(std::chrono::milliseconds(options.windowWaitMs));
    if (!options.checkBarrier.isEmpty())
        waitAtBarrier(options.checkBarrier, QStringLiteral("registered"));
    // The X11 and Wayland toolkits take these from the environment at start;
    // the offscreen one does not, so clear them the same way here.
    qunsetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QApplication application(argc, argv);
    const bool exceeded = manager->CheckInstanceLimit(options.activate);
    say(QStringLiteral("exceeded=%1 pid=%2").arg(int(exceeded)).arg(QCoreApplication::applicationPid()));
    if (exceeded && !options.stay)
        return 0;

    QWidget window;
    std::unique_ptr<InstanceWindowListener> listener;
    const auto showWindow = [&] {
        showIn(window, options.window, options.name);
        listener = std::make_unique<InstanceWindowListener>(options.name, window);
        QObject::connect(listener.get(), &InstanceWindowListener::windowRaised,
                         [&window](const QByteArray& token) {
                             say(QStringLiteral("raised state=%1 token=%2")
                                     .arg(stateName(window), QString::fromLatin1(token)));
                         });
        say(QStringLiteral("ready listening=%1 state=%2").arg(int(listener->isListening())).arg(stateName(window)));
    };
    if (!options.window.isEmpty())
        QTimer::singleShot(options.windowAfterMs, &application, showWindow);

    // The test ends us by closing our standard input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            application.quit();
    });
    return application.exec();
}
