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
#include <cstdio>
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

// Qt's own command-line options, which QApplication takes out of the
// arguments: known to the first check, so that it can refuse everything else
// before a display is needed.
void acceptQtOptions(QCommandLineParser& parser) {
    static const char* const withValue[] = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "qwindowicon",
                                            "qwindowtitle",
                                            "style",
                                            "stylesheet",
                                            "session",
                                            "geometry",
                                            "title",
                                            "display",
                                            "name",
                                            "font",
                                            "fn",
                                            "background",
                                            "bg",
                                            "foreground",
                                            "fg",
                                            "button",
                                            "btn",
                                            "visual",
                                            "ncols",
                                            "cmap",
                                            "im",
                                            "qmljsdebugger"};
    static const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// A usage error: said on standard error, status 2, no window.
int usageError(const QString& text) {
    // Straight to standard error: Qt's log may go to the journal instead.
    const QByteArray line = "orbex-remote: " + text.toLocal8Bit() + "\nTry orbex-remote --help.\n";
    std::fputs(line.constData(), stderr);
    return 2;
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
        // --help, --version and a wrong command line are answered before any
        // GUI object exists, so they need no display.
        const QCoreApplication options(argc, argv);
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions); // -platform
        acceptQtOptions(parser);
        if (!parser.parse(QCoreApplication::arguments()))
            return usageError(parser.errorText());
        if (parser.isSet(versionOption))
            parser.showVersion();
        if (parser.isSet(helpOption))
            parser.showHelp();
        if (!parser.positionalArguments().isEmpty())
            return usageError(QStringLiteral("unexpected argument \"%1\"")
                                  .arg(parser.positionalArguments().constFirst()));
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
