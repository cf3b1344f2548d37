#pragma once

#include <QMainWindow>

class TOrbex;

// The technician's debug console: created hidden at program start, shown by
// the main window's hot key; logs the device's reply lines also while hidden.
class TForm_debug : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm_debug(TOrbex* driver, QWidget* parent = nullptr);
    ~TForm_debug() override;

private:
    TOrbex* m_driver;
};

extern TForm_debug* Form_debug;
