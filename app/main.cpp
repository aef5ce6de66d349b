// The program: one application object, the start-up registrations and the
// main window; the main window's after-shown step does the rest of the start.
// What needs no window is settled first: "--help" and "--version" print and
// end, and a start that needs a display ends with a message when there is
// none. An unattended run ("PROJECT -generate") shows nothing, also with a
// display: its messages go to standard error.
#include "app/TFormMain.h"
#include "app/RegisterDialogs.h"
#include "app/core/AppDialogs.h"
#include "app/TarvikApplication.h"
#include "app/core/AppStartup.h"
#include "app/core/CommandLine.h"
#include "foundation/zTarvikGlobals.h"
#include "ui/UIServices.h"

#include <cstdio>
#include <memory>

namespace {

// The parameters as the program will see them: Qt's own options that take a
// value ("-platform offscreen" ...) are left out, as the application object
// takes them.
QStringList main_Parameters(int argc, char** argv, bool& platformGiven)
{
    static const char* const withValue[] = {"-platform", "-style", "-stylesheet", "-display", "-qwindowgeometry",
                                            "-qwindowtitle", "-qwindowicon", "-session", "-platformpluginpath",
                                            "-platformtheme", "-plugin"};
    QStringList parameters;
    platformGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QString p = QString::fromLocal8Bit(argv[i]);
        bool qtOption = false;
        for (const char* name : withValue)
            if (p == QLatin1String(name) || p == QLatin1Char('-') + QLatin1String(name)) {
                qtOption = true;
                break;
            }
        if (qtOption && i + 1 < argc) {
            if (p.endsWith(QLatin1String("platform")))
                platformGiven = true;
            ++i;
            continue;
        }
        parameters << p;
    }
    return parameters;
}

void main_Print(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s", text.toUtf8().constData());
    if (!text.endsWith(QLatin1Char('\n')))
        std::fprintf(stream, "\n");
    std::fflush(stream);
}

// An unattended run's standard error holds the run's own messages: the
// platform's notes (an offscreen window that cannot take size hints, a
// missing runtime folder) are left out; its errors still go through.
void main_QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

// Why an interactive start cannot go on without a display.
QString main_NoDisplayMessage(const QStringList& parameters)
{
    const QString problem = parameters.isEmpty() ? QString() : LoneParameterProblem(parameters.constFirst());
    return problem.isEmpty() ? QString::fromLatin1(NeedsDisplayText) : problem;
}

} // namespace

int main(int argc, char** argv)
{
    bool platformGiven = false;
    const QStringList parameters = main_Parameters(argc, argv, platformGiven);
    const TStartKind kind = ClassifyStart(parameters);
    if (kind == TStartKind::Help) {
        main_Print(stdout, UsageText());
        return 0;
    }
    if (kind == TStartKind::Version) {
        main_Print(stdout, AppProductName + QLatin1Char(' ') + AppVersionText);
        return 0;
    }
    const bool unattended = kind == TStartKind::Unattended;
    // No display to connect to: an unattended run draws offscreen, an
    // interactive start ends here with the reason.
    if (!platformGiven && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        if (!unattended) {
            main_Print(stderr, main_NoDisplayMessage(parameters));
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (unattended)
        qInstallMessageHandler(main_QuietHandler);

    TTarvikApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brennholt"));
    QApplication::setApplicationName(QStringLiteral("Tarvik for Databases"));
    if (!unattended && IsPlatformWithoutDisplay()) {
        main_Print(stderr, main_NoDisplayMessage(parameters));
        return 2;
    }
    RegisterProgramClasses();
    RegisterUIServices();
    RegisterDialogs(AppDialogs());
    int result = 0;
    {
        // Every message of an unattended run goes to standard error; no box
        // waits for an answer.
        std::unique_ptr<TCommandLineServices> unattendedServices;
        if (unattended)
            unattendedServices = std::make_unique<TCommandLineServices>();
        TFormMain::TStartSettings settings;
        settings.ShowSplash = !unattended;
        // An unattended run leaves the desktop's file types alone (their
        // helper programs would also write to its standard error).
        settings.RegisterFileTypes = !unattended;
        TFormMain window(settings);
        // The window of an unattended run is built and started, never shown.
        if (unattended)
            window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        result = QApplication::exec();
    }
    UnregisterUIServices();
    return result;
}
