// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSerialSystem.h"
#include "Loopback.h"
#include "Orbex_d.h"
#include "PortMap.h"
#include "PortNotice.h"
#include "ScriptedService.h"
#include "SerialDevices.h"
#include "SerialPortsDialog.h"
#include "ShellFixture.h"
#include "Wait.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A port that exists but cannot be opened: this test holds it with flock, as
// another program would. (A file with mode 000 stops only users, not root.)
class HeldPort {
public:
    explicit HeldPort(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~HeldPort() { release(); }
    bool held() const { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }
    void release() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// A raw TCP server whose line another client holds: every client it accepts
// hears "Port already in use" and is closed, as a device server says it.
class RefusingServer {
public:
    RefusingServer() {
        int port = 0;
        m_listen = bindLoopback(port, 4);
        m_name = QStringLiteral("127.0.0.1:%1").arg(port);
        m_refuser = std::thread([this] {
            for (int client; (client = ::accept(m_listen, nullptr, nullptr)) >= 0;) {
                ::send(client, "Port already in use\r\n", 21, MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    ~RefusingServer() {
        ::shutdown(m_listen, SHUT_RDWR); // ends the accept
        m_refuser.join();
        ::close(m_listen);
    }
    QString hostPort() const { return m_name; }

private:
    int m_listen = -1;
    QString m_name;
    std::thread m_refuser;
};

class PortNoticeTest : public ShellFixture {
protected:
    QWidget* notice() const { return form->findChild<QWidget*>("PortNotice"); }
    QString noticeText() const { return form->findChild<QLabel*>("PortNoticeText")->text(); }
    bool noticeShown() const { return notice() && notice()->isVisible(); }
    // The COM item's second column, as the menu shows it when opened.
    QString comColumn(int item) {
        form->ShowPortDevices();
        return form->COMItems[item]->text().section('\t', 1);
    }
    TForm1& showForm() {
        createForm().show();
        return *form;
    }
};

TEST_F(PortNoticeTest, ExplainsABusyPortUntilItOpensAndOnlyOnce) {
    HeldPort com1(ports[0]->slavePath());
    ASSERT_TRUE(com1.held());
    showForm();

    ASSERT_TRUE(noticeShown());
    EXPECT_TRUE(noticeText().contains(ports[0]->slavePath() + " is in use by "))
        << noticeText().toStdString();
    EXPECT_TRUE(comColumn(0).contains(QString(", in use by PID %1 (").arg(::getpid())))
        << comColumn(0).toStdString();
    // The specified texts stay; nothing blocks.
    EXPECT_EQ(panelText(2), "Communication : RS-232 ()");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Its button opens the ports dialog.
    QTest::mouseClick(form->findChild<QPushButton*>("PortNoticeButton"), Qt::LeftButton);
    auto* dialog = form->findChild<SerialPortsDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();

    // The other program lets go: the port opens at the next retry, the notice goes.
    com1.release();
    EXPECT_TRUE(waitFor([&] { return !noticeShown(); }, 20000));
    EXPECT_EQ(panelText(2), "Communication : RS-232 (com1)");
    EXPECT_FALSE(comColumn(0).contains("in use"));

    // Busy again on another port: the same reason is not told twice in a run,
    // but the menu still names it.
    HeldPort com2(ports[1]->slavePath());
    ASSERT_TRUE(com2.held());
    form->COM2Click();
    EXPECT_EQ(panelText(2), "Communication : RS-232 ()");
    EXPECT_FALSE(noticeShown());
    EXPECT_TRUE(comColumn(1).contains(", in use by PID ")) << comColumn(1).toStdString();
}

// The status bar names the network line; the notice, the COM menu and the
// tooltip say that another client holds it at the server and what frees it.
TEST_F(PortNoticeTest, ANetworkLineHeldAtTheServerIsToldAsInUse) {
    const RefusingServer server;
    setPortPath(1, "tcp://" + server.hostPort());
    showForm();
    ASSERT_TRUE(waitFor([&] { return noticeShown(); }, 15000));
    EXPECT_TRUE(noticeText().contains("\"Port already in use\"")) << noticeText().toStdString();
    EXPECT_TRUE(noticeText().contains("Another client holds the line at the server"))
        << noticeText().toStdString();
    EXPECT_FALSE(noticeText().contains("TCOMPORT")) << noticeText().toStdString();
    EXPECT_TRUE(comColumn(0).contains("in use at the server")) << comColumn(0).toStdString();
    EXPECT_EQ(panelText(2), "Communication : " + server.hostPort() + " (network)");
    EXPECT_TRUE(form->StatusPanels[2]->toolTip().contains("Another client holds the line"))
        << form->StatusPanels[2]->toolTip().toStdString();
}

// A unit behind the orbexd service: the status bar names it; the notice and
// the tooltip say what the service says of it, and that a change was refused.
TEST_F(PortNoticeTest, AUnitOfTheServiceIsToldAsTheServiceSaysIt) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("orbexd.sock");
    qputenv("ORBEXD_SOCKET", QFile::encodeName(socket));
    const auto unset = qScopeGuard([] { qunsetenv("ORBEXD_SOCKET"); });
    ScriptedService service(socket);
    setPortPath(1, "orbexd:rack-3");
    showForm();
    ASSERT_TRUE(service.accept());
    EXPECT_EQ(service.hello(), "UNIT rack-3\r\n");
    service.send("OK\r\n!STATE cannot-open Permission denied\r\n");
    ASSERT_TRUE(waitFor([&] { return noticeShown(); }));
    const QString said =
        "The orbexd service cannot open the port of unit rack-3: Permission denied";
    EXPECT_EQ(noticeText(), said);
    EXPECT_FALSE(form->findChild<QPushButton*>("PortNoticeButton")->isVisible());
    EXPECT_EQ(panelText(2), "Communication : rack-3 (orbexd)");
    EXPECT_TRUE(form->StatusPanels[2]->toolTip().contains(said))
        << form->StatusPanels[2]->toolTip().toStdString();

    service.send("!STATE connected\r\n");
    ASSERT_TRUE(waitFor([&] { return !noticeShown(); }));
    EXPECT_FALSE(form->StatusPanels[2]->toolTip().contains("orbexd service"));

    form->Orbex_D->set_hPos(5);
    service.send("!RO\r\n");
    ASSERT_TRUE(waitFor([&] { return noticeShown(); }));
    EXPECT_TRUE(noticeText().contains("refused the write: unit rack-3 is read-only"))
        << noticeText().toStdString();
}

TEST_F(PortNoticeTest, CanBeClosedAndStaysClosed) {
    HeldPort com1(ports[0]->slavePath());
    ASSERT_TRUE(com1.held());
    showForm();
    ASSERT_TRUE(noticeShown());
    QTest::mouseClick(form->findChild<QToolButton*>("PortNoticeClose"), Qt::LeftButton);
    EXPECT_FALSE(noticeShown());
    form->COM1Click(); // the same port, busy as before
    EXPECT_FALSE(noticeShown());
}

TEST_F(PortNoticeTest, OnFirstStartSaysSoWhenNoSerialDeviceIsThere) {
    const FakeSerialSystem withUart; // has ttyS0
    QTemporaryDir empty;
    const struct {
        SerialDeviceScanner devices;
        bool told;
    } cases[] = {
        {SerialDeviceScanner(empty.filePath("sys"), empty.filePath("dev")), true},
        {SerialDeviceScanner(withUart.sys(), withUart.dev()), false},
    };
    for (const auto& c : cases) {
        setPortPath(1, workDir.filePath("no-such-tty"));
        form = std::make_unique<TForm1>();
        form->Timer1->stop();
        form->Timer2->stop();
        new PortNotice(form.get(), true, c.devices);
        form->show();
        form->COM1Click();
        ASSERT_EQ(noticeShown(), c.told);
        EXPECT_EQ(comColumn(0), "not present");
        if (!c.told)
            continue;
        EXPECT_TRUE(noticeText().contains("No serial device was found"));
        EXPECT_TRUE(noticeText().contains("orbex-devsim"));
        EXPECT_TRUE(noticeText().contains("Using a real device"));
        EXPECT_FALSE(form->findChild<QPushButton*>("PortNoticeButton")->isVisible());

        // A port that works takes it away.
        form->COM2Click();
        EXPECT_FALSE(noticeShown());
    }
}

TEST_F(PortNoticeTest, StaysAwayWhenThePortOpensOrTheProgramWasStartedBefore) {
    showForm(); // com1 is a working pseudo-terminal
    EXPECT_FALSE(noticeShown());
    form.reset();

    QFile settings("Orbex.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("com1\r\n");
    settings.close();
    setPortPath(1, workDir.filePath("no-such-tty"));
    showForm();
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(comColumn(0), "not present");
}

// A device plugged in while the program runs shows at the number it will get
// when the COM menu opens; the number is written to the port map only when
// the user chooses a port, never by opening the menu.
TEST_F(PortNoticeTest, OpeningTheComMenuWritesNoFile) {
    FakeSerialSystem system;
    // A port map of its own: the fake devices must not reach other tests' map.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", system.root().toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
    const QString mapFile = PortMap::defaultFilePath();
    auto mapText = [&] {
        QFile file(mapFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    form = std::make_unique<TForm1>();
    form->Timer1->stop();
    form->Timer2->stop();
    form->deviceScanner = SerialDeviceScanner(system.sys(), system.dev());
    form->InitMainWindow();
    const QByteArray atStart = mapText();
    ASSERT_TRUE(atStart.contains("FT232R")) << atStart.toStdString(); // numbered at the start

    system.plugUsb("ttyUSB1", "1-3", "067b", "2303", "Prolific", "USB-Serial Controller", "P1",
                   "pl2303");
    qunsetenv(portVariable(5)); // com5 as the map gives it
    for (int i = 0; i < 3; ++i)
        emit form->Serialport1->aboutToShow();
    EXPECT_EQ(form->COMItems[4]->text().section('\t', 1), "USB-Serial Controller (ttyUSB1)");
    EXPECT_EQ(mapText(), atStart);

    form->COM5Click();
    EXPECT_TRUE(mapText().contains("com5=" + QFile::encodeName(system.dev()) +
                                   "/serial/by-id/usb-Prolific_USB-Serial_Controller_P1-if00"))
        << mapText().toStdString();
}

} // namespace
