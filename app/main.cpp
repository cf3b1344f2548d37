#include "Debug.h"
#include "Unit_About.h"
#include "Unit_Orbex.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORBEX remote control"));
    Form1 = new TForm1;
    Form_debug = new TForm_debug(Form1->Orbex_D);
    Form_About = new TForm_About;
    Form1->InitMainWindow();
    Form1->show();
    const int rc = app.exec();
    delete Form_About;
    delete Form_debug;
    delete Form1;
    return rc;
}
