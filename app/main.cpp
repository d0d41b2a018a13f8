#include "app/CloseOnTerminationSignal.h"
#include "app/CPictalApp.h"
#include "frame/ResourceStrings.h"
#include "resources/ApplicationIcon.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int run(char* programName)
{
    // The application object comes first, as it registers this copy with the
    // other running copies before anything else happens.
    CPictalApp theApp;
    // The viewer takes no options, so Qt gets none of its own either
    // (-geometry, -reverse, -qwindowtitle...): only the program's name.
    int qtArgc = 1;
    char* qtArgv[] = {programName, nullptr};
    QApplication application(qtArgc, qtArgv);
    // SIGTERM and SIGINT end the viewer the way its close box does.
    CloseOnTerminationSignal closeOnTermination([&theApp] { return theApp.mainWindow(); });
    QApplication::setApplicationName(resource_strings::applicationName());
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("lumora"));
    QApplication::setWindowIcon(ApplicationIcon());
    if (!theApp.InitInstance())
        return 0;
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // A write beyond a file size limit then fails as one to a full disk
    // does, which the settings' save reports and cleans up after, instead
    // of the signal ending the process halfway through the save.
    std::signal(SIGXFSZ, SIG_IGN);
    static char fallbackName[] = "lumora";
    const int status = run(argc > 0 && argv[0] ? argv[0] : fallbackName);
    // A neighbour being decoded ahead may still run for a moment: end without
    // destroying the static objects that decode could be using.
    std::fflush(nullptr);
    std::quick_exit(status);
}
