#include "Unit_Orbex.h"

#include "Conversion_V2.h"
#include "Orbex_d.h"

#include <QCloseEvent>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    Orbex_D = new TOrbex(this);
    Conversion_V2 = new TConversion_V2(this);
    FormCreate();
    buildStatusPanel();
    buildImagePages();
    buildSignalPages();
    buildCommands();
    buildTitles();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() { CreateStatusPanels(); }
void TForm1::CreateStatusPanels() {}
void TForm1::InitMainWindow() {}
void TForm1::closeEvent(QCloseEvent* event) { event->accept(); }
