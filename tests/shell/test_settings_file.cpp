// SPDX-License-Identifier: GPL-3.0-or-later
// "Orbex.ini" and the choice of port: what startup selects, what closing
// writes, and what the caption, the check marks and status panel 2 show.
#include "ElidedLabel.h"
#include "LockedDirectory.h"
#include "Orbex_d.h"
#include "ShellFixture.h"
#include "Wait.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QString Ini = QStringLiteral("Orbex.ini");

void writeIni(const QByteArray& content) {
    QFile file(Ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readIni() {
    QFile file(Ini);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int checkedPort(const TForm1& form) {
    int checked = -1;
    for (int i = 0; i < form.COMItems.size(); ++i)
        if (form.COMItems[i]->isChecked()) {
            EXPECT_EQ(checked, -1) << "two port items checked";
            checked = i + 1;
        }
    return checked;
}

const QString DefaultCaption = QStringLiteral("Orbex remote control.");
QString portCaption(int n) {
    return QStringLiteral("Veltrane remote control.  Port: com%1").arg(n);
}

struct StartupCase {
    const char* name;
    std::optional<QByteArray> content; // nothing: no file
    int selected;                      // port opened at startup; 0: none
    QByteArray writtenAtClose;
};

class SettingsAtStartup : public ShellFixture, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(SettingsAtStartup, SelectsThePortAndWritesItBack) {
    const StartupCase& c = GetParam();
    if (c.content)
        writeIni(*c.content);
    TForm1& f = createForm();
    if (c.selected) {
        EXPECT_EQ(f.windowTitle(), portCaption(c.selected));
        EXPECT_EQ(f.Orbex_D->PortName(), c.selected == 10
                                             ? QStringLiteral("\\\\.\\com10")
                                             : QStringLiteral("com%1").arg(c.selected));
        EXPECT_EQ(panelText(2),
                  QStringLiteral("Communication : RS-232 (%1)").arg(f.Orbex_D->PortName()));
        EXPECT_EQ(checkedPort(f), c.selected);
    } else {
        EXPECT_EQ(f.windowTitle(), DefaultCaption);
        EXPECT_EQ(f.Orbex_D->PortName(), QString());
        EXPECT_EQ(panelText(2), QString());
        EXPECT_EQ(checkedPort(f), 1); // by default
    }
    f.close();
    EXPECT_EQ(readIni(), c.writtenAtClose);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsAtStartup,
    ::testing::Values(StartupCase{"missing", std::nullopt, 1, "com1\r\n"},
                      StartupCase{"empty", QByteArray(), 1, "com1\r\n"},
                      StartupCase{"com10", QByteArray("com10\r\n"), 10, "com10\r\n"},
                      StartupCase{"com2 without line end", QByteArray("com2"), 2, "com2\r\n"},
                      StartupCase{"com7 with LF only", QByteArray("com7\nxx\n"), 7, "com7\r\n"},
                      StartupCase{"other case", QByteArray("COM3\r\n"), 0, "com1\r\n"},
                      StartupCase{"blanks around", QByteArray(" com3\r\n"), 0, "com1\r\n"},
                      StartupCase{"other number", QByteArray("com11\r\n"), 0, "com1\r\n"},
                      StartupCase{"device path", QByteArray("\\\\.\\com10\r\n"), 0, "com1\r\n"},
                      StartupCase{"second line only", QByteArray("hello\r\ncom2\r\n"), 0,
                                  "com1\r\n"},
                      StartupCase{"empty first line", QByteArray("\r\ncom2\r\n"), 0, "com1\r\n"}),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(ShellFixture, AnUnreadableSettingsFileSelectsCom1) {
    ASSERT_TRUE(QDir().mkdir(Ini)); // a directory where the file should be
    TForm1& f = createForm();
    EXPECT_EQ(f.windowTitle(), portCaption(1));
    EXPECT_EQ(checkedPort(f), 1);
    EXPECT_EQ(f.Orbex_D->PortName(), "com1");
}

// A FIFO (read at start, before the signal handling) holds neither the start
// nor the close; a link to a device, a way to switch saving off, stays a
// link to the device. Should the start wait on the FIFO, its writing end is
// opened after a while, so that the fault fails the test rather than hangs it.
TEST_F(ShellFixture, AFifoOrADeviceInTheFilesPlaceIsLeftAsItIs) {
    const QByteArray ini = QFile::encodeName(Ini);
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    for (const char* target : {"fifo", "/dev/null"}) {
        SCOPED_TRACE(target);
        QFile::remove(Ini);
        ASSERT_EQ(::symlink(target, ini.constData()), 0);
        std::promise<void> started;
        std::future<bool> blocked =
            std::async(std::launch::async, [&, wait = started.get_future()] {
                if (wait.wait_for(10s) == std::future_status::ready)
                    return false;
                if (const int fd = ::open("fifo", O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
                return true;
            });
        TForm1& f = createForm();
        started.set_value();
        EXPECT_FALSE(blocked.get()) << "the start waited on the FIFO";
        EXPECT_EQ(checkedPort(f), 1);
        f.COM5Click();
        f.close();
        EXPECT_EQ(QFileInfo(Ini).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    }
    struct stat info {};
    EXPECT_TRUE(::stat("fifo", &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(::stat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode));
}

// Root ignores permissions, so the file cannot be replaced because a
// directory stands in its place: the window still closes, and nothing
// half-written is left behind.
TEST_F(ShellFixture, AFailedWriteStillClosesAndLeavesNoDebris) {
    ASSERT_TRUE(QDir().mkdir(Ini));
    TForm1& f = createForm();
    f.show();
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(QFileInfo(Ini).isDir());
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A write that fails half-way (here: the file size limit) keeps the earlier
// file whole instead of leaving a truncated one.
TEST_F(ShellFixture, AWriteThatFailsHalfWayKeepsTheEarlierFile) {
    writeIni("com4\r\n");
    TForm1& f = createForm();
    f.COM10Click();
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = previous;
    tiny.rlim_cur = 3;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    f.close();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(readIni(), "com4\r\n");
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{Ini});
}

// A working directory that takes no new files: the file is written in place.
TEST_F(ShellFixture, AReadOnlyDirectoryWithAWritableFileStillSaves) {
    writeIni("com4\r\n");
    TForm1& f = createForm();
    f.COM6Click();
    const LockedDirectory directory(Ini);
    if (!directory.locked())
        GTEST_SKIP() << "this file system cannot refuse new files here";
    f.close();
    EXPECT_EQ(readIni(), "com6\r\n");
}

QStringList settingsWarnings;
void keepSettingsWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains(Ini))
        settingsWarnings << message;
}

// The user's Orbex.ini that the user could not read (000) or may not write
// (0444) keeps its port through a close that would write another, with one
// warning. Root reads and writes every file, so the window's thread works as
// "nobody" meanwhile, on a folder and file given to it (setfsuid: the file
// accesses of this thread only, the same that LockedDirectory uses).
class UsersSettingsFile : public ShellFixture, public ::testing::WithParamInterface<mode_t> {};

TEST_P(UsersSettingsFile, IsLeftUntouchedAtClose) {
    constexpr uid_t Nobody = 65534;
    writeIni("com2\r\n");
    const QByteArray folder = QFile::encodeName(workDir.path());
    const QByteArray ini = QFile::encodeName(Ini);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(folder.constData(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(ini.constData(), Nobody, Nobody), 0);
    }
    ASSERT_EQ(::chmod(ini.constData(), GetParam()), 0);
    settingsWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepSettingsWarnings);
    if (root)
        ::setfsuid(Nobody);
    TForm1& f = createForm();
    EXPECT_EQ(checkedPort(f), GetParam() == 0 ? 1 : 2);
    f.COM5Click();
    f.close();
    if (root)
        ::setfsuid(0);
    qInstallMessageHandler(previous);
    EXPECT_EQ(settingsWarnings.size(), 1) << settingsWarnings.join('\n').toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(ini.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, GetParam());
    EXPECT_EQ(readIni(), "com2\r\n");
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{Ini});
}

INSTANTIATE_TEST_SUITE_P(Modes, UsersSettingsFile, ::testing::Values(0000, 0444),
                         [](const auto& info) {
                             return info.param == 0 ? "Unreadable" : "ReadOnly";
                         });

TEST_F(ShellFixture, ClosingReplacesAnEarlierFileWithOneLine) {
    writeIni("com4\r\nsomething else\r\nmore\r\n");
    TForm1& f = createForm();
    f.COM5Click();
    f.close();
    EXPECT_EQ(readIni(), "com5\r\n");
}

TEST_F(ShellFixture, ChoosingAPortFromTheMenu) {
    TForm1& f = createForm();
    for (int n = 1; n <= 10; ++n) {
        f.COMItems[n - 1]->trigger();
        EXPECT_EQ(f.windowTitle(), portCaption(n));
        EXPECT_EQ(checkedPort(f), n);
        EXPECT_EQ(panelText(2),
                  QStringLiteral("Communication : RS-232 (%1)").arg(f.Orbex_D->PortName()));
        EXPECT_FALSE(f.Orbex_D->PortName().isEmpty()) << "com" << n;
    }
    f.close();
    EXPECT_EQ(readIni(), "com10\r\n");
}

// The chosen port is really opened: what the driver sends reaches its pty,
// and the previous port is let go.
TEST_F(ShellFixture, TheChosenPortCarriesTheTraffic) {
    TForm1& f = createForm();
    f.COM3Click();
    f.Orbex_D->SendRaw("probe");
    EXPECT_TRUE(ports[2]->read().contains("probe"));
    f.COM4Click();
    f.Orbex_D->SendRaw("again");
    EXPECT_TRUE(ports[3]->read().contains("again"));
    EXPECT_FALSE(ports[2]->read(300).contains("again"));
}

TEST_F(ShellFixture, APortThatCannotBeOpenedShowsEmptyParentheses) {
    setPortPath(6, workDir.filePath(QStringLiteral("no-such-tty")));
    TForm1& f = createForm();
    f.COM6Click();
    EXPECT_EQ(panelText(2), "Communication : RS-232 ()");
    EXPECT_EQ(f.windowTitle(), portCaption(6));
    EXPECT_EQ(checkedPort(f), 6);
    EXPECT_EQ(f.Orbex_D->PortName(), QString());
    f.close();
    EXPECT_EQ(readIni(), "com6\r\n");
}

TEST_F(ShellFixture, PortItemsCarryTheirCaptions) {
    TForm1& f = createForm();
    const QStringList captions = {"COM &1", "COM &2", "COM &3", "COM &4", "COM 5",
                                  "COM 6",  "COM 7",  "COM 8",  "COM 9",  "COM 10"};
    ASSERT_EQ(f.COMItems.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // The second column, after the tab, names the device.
        EXPECT_EQ(f.COMItems[i]->text().section('\t', 0, 0), captions[i]);
        EXPECT_EQ(f.COMItems[i]->objectName(), QStringLiteral("COM%1").arg(i + 1));
    }
    const QList<QAction*> items = f.Serialport1->actions();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items.mid(0, 10), f.COMItems);
    EXPECT_TRUE(items[10]->isSeparator());
    EXPECT_EQ(items[11], f.SerialPorts1);
    EXPECT_EQ(f.SerialPorts1->text(), "Serial &ports...");
}

TEST_F(ShellFixture, EachPortItemShowsItsDeviceOrNotPresent) {
    setPortPath(2, workDir.filePath("gone"));
    TForm1& f = createForm();
    f.Serialport1->popup({0, 0}); // the column is filled as the menu opens
    EXPECT_EQ(f.COMItems[0]->text(), "COM &1\t" + ports[0]->slavePath());
    EXPECT_EQ(f.COMItems[1]->text(), "COM &2\tnot present");
    f.Serialport1->hide();
}

TEST_F(ShellFixture, PanelTwoTellsThePortStateInItsTooltip) {
    setPortPath(3, workDir.filePath("ttyUSB0"));
    TForm1& f = createForm();
    f.COMItems[2]->trigger();
    EXPECT_EQ(panelText(2), "Communication : RS-232 ()");
    const QString tip = f.StatusPanels[2]->toolTip();
    EXPECT_TRUE(tip.contains("com3 is " + workDir.filePath("ttyUSB0") + ". Waiting for the port"))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains("not plugged in")) << tip.toStdString();
    f.COMItems[0]->trigger();
    EXPECT_EQ(f.StatusPanels[2]->toolTip(),
              "Communication : RS-232 (com1)\ncom1 is " + ports[0]->slavePath() + ".");
}

// The panel's text fits, and still its tooltip (the port's state) shows when
// the pointer rests on it.
TEST_F(ShellFixture, PanelTwoShowsThePortStateWhenThePointerRestsOnIt) {
    setPortPath(3, workDir.filePath("ttyUSB0"));
    TForm1& f = createForm();
    f.COMItems[2]->trigger();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    auto* panel = static_cast<ElidedLabel*>(f.StatusPanels[2]);
    ASSERT_FALSE(panel->isElided());
    QTest::mouseMove(panel, QPoint(5, 5));
    ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }, 10000));
    EXPECT_TRUE(QToolTip::text().contains("Waiting for the port"))
        << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains("not plugged in")) << QToolTip::text().toStdString();
    QToolTip::hideText();
}

} // namespace
