#include "Debug.h"
#include "ErrorBox.h"
#include "Errors.h"
#include "PortMap.h"
#include "SignalCloser.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace {
// The settings files are named bare, so they live in the current folder:
// make that the user's configuration folder for the program.
bool enterUserSettingsFolder() {
    const QString folder = QFileInfo(PortMap::defaultFilePath()).path();
    if (QDir().mkpath(folder) && QDir::setCurrent(folder))
        return true;
    qCritical("orbex-remote: cannot use the settings folder %s", qPrintable(folder));
    return false;
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORBEX remote control"));
    QApplication::setApplicationVersion(QStringLiteral(ORBEX_PRODUCT_VERSION));
    // Lets the desktop match the window with its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("orbex-remote"));
    {
        QCommandLineParser parser;
        parser.setApplicationDescription(
            QCoreApplication::translate("main", "Remote control of an ORBEX scan converter."));
        parser.addHelpOption();
        parser.addVersionOption();
        const QCommandLineOption userSettings(
            QStringLiteral("user-settings"),
            QCoreApplication::translate("main", "Keep Orbex.ini and the console's settings in "
                                                "$XDG_CONFIG_HOME/orbex-remote/, as the desktop "
                                                "menu entry does, instead of the current folder."));
        parser.addOption(userSettings);
        parser.process(app);
        if (parser.isSet(userSettings) && !enterUserSettingsFolder())
            return 1;
    }
    ErrorReport::setHandler(showErrorBox);
    // Installed before the port opens; a signal that arrives before the loop
    // runs waits in the pipe until it does.
    SignalCloser closer([] { Form1->close(); });

    Form1 = new TForm1;
    Form_debug = new TForm_debug(Form1->Orbex_D);
    Form_About = new TForm_About;
    Form1->InitMainWindow();
    // Closing the main window ends the program, also while the console is open.
    QObject::connect(Form1, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    Form1->show();
    const int rc = app.exec();
    delete Form_About;
    delete Form_debug;
    delete Form1;
    return rc;
}
