// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleOnDemand.h"
#include "ErrorBox.h"
#include "Errors.h"
#include "LogView.h"
#include "OrbexVersion.h"
#include "PortMap.h"
#include "SignalCloser.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <memory>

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
    QCoreApplication::setApplicationName(QStringLiteral("ORBEX remote control"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEX_PRODUCT_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Remote control of an ORBEX scan converter."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption userSettings(
        QStringLiteral("user-settings"),
        QCoreApplication::translate("main", "Keep Orbex.ini and the console's settings in "
                                            "$XDG_CONFIG_HOME/orbex-remote/, as the desktop "
                                            "menu entry does, instead of the current folder."));
    parser.addOption(userSettings);
    const QCommandLineOption logLines(
        QStringLiteral("log-lines"),
        QCoreApplication::translate("main", "Keep the last <n> reply lines in the debug console's "
                                            "log (default %1); older ones are dropped.")
            .arg(LogView::DefaultLineLimit),
        QStringLiteral("n"), QString::number(LogView::DefaultLineLimit));
    parser.addOption(logLines);
    {
        // --help and --version are answered before any GUI object exists, so
        // they need no display. Qt's own GUI options are unknown here; the
        // full check follows once the application object has taken them.
        const QCoreApplication options(argc, argv);
        parser.parse(QCoreApplication::arguments());
        if (parser.isSet(versionOption))
            parser.showVersion();
        if (parser.isSet(helpOption))
            parser.showHelp();
    }
    QApplication app(argc, argv);
    // Lets the desktop match the window with its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("orbex-remote"));
    parser.process(app);
    if (parser.isSet(userSettings) && !enterUserSettingsFolder())
        return 1;
    bool limitOk = false;
    const int lineLimit = parser.value(logLines).toInt(&limitOk);
    if (!limitOk || lineLimit < 1) {
        qCritical("orbex-remote: --log-lines wants a whole number of at least 1, not %s",
                  qPrintable(parser.value(logLines)));
        return 1;
    }
    ErrorReport::setHandler(showErrorBox);
    // Installed before the port opens; a signal that arrives before the loop
    // runs waits in the pipe until it does.
    SignalCloser closer([] { Form1->close(); });

    Form1 = new TForm1;
    auto console = std::make_unique<ConsoleOnDemand>(Form1->Orbex_D, lineLimit);
    QObject::connect(Form1, &TForm1::consoleRequested, Form1, [c = console.get()] { c->create(); });
    Form_About = new TForm_About;
    Form1->InitMainWindow();
    // Closing the main window ends the program, also while the console is open.
    QObject::connect(Form1, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    Form1->show();
    const int rc = app.exec();
    delete Form_About;
    console.reset();
    delete Form1;
    return rc;
}
