#pragma once

#include <QWidget>

// The About window: filled by the main window, no behaviour of its own.
class TForm_About : public QWidget {
    Q_OBJECT
public:
    explicit TForm_About(QWidget* parent = nullptr);
};

extern TForm_About* Form_About;
