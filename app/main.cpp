#include "Debug.h"
#include "ErrorBox.h"
#include "Errors.h"
#include "SignalCloser.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("ORBEX remote control"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORBEX_PRODUCT_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Remote control of an ORBEX scan converter."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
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
    parser.process(app);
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
