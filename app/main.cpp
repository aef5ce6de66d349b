// The program: one application object, the start-up registrations and the
// main window; the main window's after-shown step does the rest of the start.
#include "app/TFormMain.h"
#include "app/RegisterDialogs.h"
#include "app/core/AppDialogs.h"
#include "app/TarvikApplication.h"
#include "app/core/AppStartup.h"
#include "ui/UIServices.h"

int main(int argc, char** argv)
{
    TTarvikApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennholt"));
    QApplication::setApplicationName(QStringLiteral("Tarvik for Databases"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvik14"));
    RegisterProgramClasses();
    RegisterUIServices();
    RegisterDialogs(AppDialogs());
    int result = 0;
    {
        TFormMain window;
        window.show();
        result = QApplication::exec();
    }
    UnregisterUIServices();
    return result;
}
