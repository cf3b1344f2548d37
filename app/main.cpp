#include "Debug.h"
#include "ErrorBox.h"
#include "Errors.h"
#include "SignalCloser.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"

#include <QApplication>
#include <QCommandLineParser>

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
        parser.process(app);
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
