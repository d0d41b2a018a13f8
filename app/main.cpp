#include "app/CPictalApp.h"
#include "frame/ResourceStrings.h"
#include "resources/ApplicationIcon.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The application object comes first, as it registers this copy with the
    // other running copies before anything else happens.
    CPictalApp theApp;
    QApplication application(argc, argv);
    QApplication::setApplicationName(resource_strings::applicationName());
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("lumora"));
    QApplication::setWindowIcon(ApplicationIcon());
    if (!theApp.InitInstance())
        return 0;
    return QApplication::exec();
}
