#include "Debug.h"

TForm_debug* Form_debug = nullptr;

TForm_debug::TForm_debug(TOrbex* driver, QWidget* parent) : QMainWindow(parent), m_driver(driver) {}
TForm_debug::~TForm_debug() = default;
