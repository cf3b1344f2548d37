// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the program's start: a bare Qt Widgets window of the main
// window's size that, once its event loop runs, writes one byte to the port
// named by ORBEX_COM1.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(613, 472);
    window.show();
    QTimer::singleShot(0, &window, [] {
        const int fd = ::open(qgetenv("ORBEX_COM1").constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0) {
            const ssize_t written = ::write(fd, "?", 1);
            ::close(fd);
            if (written == 1)
                return;
        }
        QCoreApplication::exit(1);
    });
    return app.exec();
}
