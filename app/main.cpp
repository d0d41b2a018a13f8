#include "app/CloseOnTerminationSignal.h"
#include "app/CPictalApp.h"
#include "frame/ResourceStrings.h"
#include "resources/ApplicationIcon.h"

#include <QApplication>

namespace {

int run(int argc, char** argv)
{
    // The application object comes first, as it registers this copy with the
    // other running copies before anything else happens.
    CPictalApp theApp;
    QApplication application(argc, argv);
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
    return run(argc, argv);
}
