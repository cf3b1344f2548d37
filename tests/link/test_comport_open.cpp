// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPortFixture.h"
#include "Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Open = ComPortFixture;

// Returns the text of the EComError that Open throws, or an empty string when Open succeeds. The
// tests compare whole messages, so an empty result also means that the port opened. Other
// exception types are not caught here and fail the test.
QString openError(TComPort& port) {
    try {
        port.Open();
    } catch (const EComError& e) {
        return e.message();
    }
    return {};
}

// A child process that opens and locks the path and holds it until told to
// go; as another copy of this program, or a terminal program, would.
class LockingChild {
public:
    // The ready pipe carries the child's one-byte verdict back to the parent. While the parent
    // holds the write end of m_release, the child keeps its lock. The constructor blocks until the
    // verdict arrives, so locked() is settled when it returns. If either pipe call fails, m_pid
    // stays -1 and m_result stays 0, which reads as not locked.
    explicit LockingChild(const QString& path) {
        // The path is converted before fork, so the child does no Qt work and only makes raw
        // system calls.
        const QByteArray name = path.toLocal8Bit();
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls between fork and _exit.
            ::close(m_release[1]);
            ::close(ready[0]);
            // O_NONBLOCK keeps open from waiting on a serial line. O_NOCTTY keeps the device from
            // becoming the child's controlling terminal.
            const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            // The verdict is 'L' only when both the open and a non-blocking exclusive flock
            // succeed. Any failure gives 'F', including a lock already held by the port under
            // test. The descriptor stays open, so the lock lasts until _exit.
            const char result = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'L' : 'F';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &result, 1);
            char go;
            // This read returns 0 once the parent closes m_release[1] in the destructor. The child
            // then exits and its lock goes with it.
            n = ::read(m_release[0], &go, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        // If the child dies without writing, read returns 0 and m_result stays 0, which counts as
        // not locked.
        [[maybe_unused]] const ssize_t n = ::read(ready[0], &m_result, 1);
        ::close(ready[0]);
    }
    // Closing the write end first is what lets the child leave its read. waitpid then reaps it, so
    // the lock is gone before the test's next statement. Waiting before closing would hang.
    ~LockingChild() {
        ::close(m_release[1]);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool locked() const { return m_result == 'L'; }
    pid_t pid() const { return m_pid; }

private:
    // -1 means no child was forked, so the destructor skips waitpid.
    pid_t m_pid = -1;
    int m_release[2] = {-1, -1};
    char m_result = 0;
};

// The message's lines: the specified text with the name, the system's text,
// then the hint.
QStringList messageLines(TComPort& port) {
    // Open's message separates its parts with carriage returns: the text with the name, the
    // system's text, then the hint. A successful open yields a list holding one empty string.
    return openError(port).split(QLatin1Char('\r'));
}

TEST_F(Open, AMissingPortFailsWithTheNameTheSystemTextAndWhatToDo) {
    // A path that does not exist makes open fail with ENOENT, whose system text is the second
    // line.
    port.setPort("/nonexistent/ttyX");
    const QStringList lines = messageLines(port);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "TCOMPORT : cannot open /nonexistent/ttyX");
    EXPECT_EQ(lines[1], "No such file or directory");
    EXPECT_TRUE(
        lines[2].startsWith("/nonexistent/ttyX is not there: the adapter is not plugged in"));
    // Only the port keeper, which waits for the port, may promise to connect.
    EXPECT_FALSE(lines[2].contains("as soon as")) << lines[2].toStdString();
    EXPECT_FALSE(port.Opened());
}

TEST_F(Open, TheMessageNamesThePortAsGivenAndTheHintItsPath) {
    // ORBEX_COM3 redirects the name com3. The first line keeps "com3" as given, while the hint
    // uses the redirected path.
    qputenv("ORBEX_COM3", "/nonexistent/ttyUSB9");
    port.setPort("com3");
    const QStringList lines = messageLines(port);
    // The variable is removed before any assertion, so a failing ASSERT cannot leave it set for
    // later tests.
    qunsetenv("ORBEX_COM3");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "TCOMPORT : cannot open com3");
    EXPECT_TRUE(lines[2].startsWith("/nonexistent/ttyUSB9 is not there"));
}

TEST_F(Open, AFileThatIsNoTerminalIsRefused) {
    // /dev/null opens but is not a terminal, so Open refuses it. Only the prefix up to the first
    // \r is checked.
    port.setPort("/dev/null");
    EXPECT_TRUE(openError(port).startsWith("TCOMPORT : cannot open /dev/null\r"));
    EXPECT_FALSE(port.Opened());
}

// Opens the port in a child process that runs as the unprivileged user
// "nobody" (the tests run as root, who may open anything) and returns the
// error message it got.
QString openErrorAsNobody(const QString& path) {
    constexpr uid_t Nobody = 65534;
    int result[2];
    if (::pipe(result) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(result[0]);
        // setgroups must come first, while the process still has root rights. setgid must come
        // before setuid, because after the uid is dropped the gid can no longer be changed. On
        // failure the child writes nothing, so the parent gets an empty message.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(1);
        TComPort port;
        port.setPort(path);
        const QByteArray message = openError(port).toUtf8();
        // _exit skips the destructors and atexit handlers of the forked copy of the test program.
        [[maybe_unused]] const ssize_t n = ::write(result[1], message.constData(), message.size());
        ::_exit(0);
    }
    ::close(result[1]);
    QByteArray message;
    char buffer[512];
    // Reading to end-of-file works only because the parent closed its own write end first. EOF
    // comes when the child exits.
    for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    ::close(result[0]);
    ::waitpid(pid, nullptr, 0);
    return QString::fromUtf8(message);
}

TEST(OpenAsUser, APermissionErrorNamesTheGroupAndHowToJoinIt) {
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    QTemporaryDir dir;
    // Others may pass through the directory but not list it. The open therefore fails on the
    // node's own mode, not on the directory.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ExeOther));
    // Made as a serial device node is: owned by root and the group dialout.
    const QString path = dir.filePath("ttyUSB0");
    QFile node(path);
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, dialout->gr_gid), 0);
    // With mode 0660 and no supplementary groups after setgroups(0), the user nobody has neither
    // owner nor group rights, so open fails with "Permission denied".
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0660), 0);

    const QStringList lines = openErrorAsNobody(path).split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 3) << lines.join("|").toStdString();
    EXPECT_EQ(lines[0] + '\r' + lines[1], "TCOMPORT : cannot open " + path + "\rPermission denied");
    EXPECT_EQ(lines[2], path + " belongs to the group dialout. Join it with \"sudo adduser $USER "
                               "dialout\", then log in again.");
}

TEST_F(Open, OpensAndClosesWithItsEvents) {
    QStringList events;
    // Each event must come from the port itself; any other sender is logged as "?".
    port.OnPortOpen = [&](QObject* sender) { events << (sender == &port ? "open" : "?"); };
    port.OnPortClose = [&](QObject* sender) { events << (sender == &port ? "close" : "?"); };
    port.Open();
    EXPECT_TRUE(port.Opened());
    port.Open(); // already open: nothing
    port.Close();
    EXPECT_FALSE(port.Opened());
    port.Close(); // already closed: nothing
    // There is exactly one open and one close, so repeated Open and Close calls raise no events.
    EXPECT_EQ(events, (QStringList{"open", "close"}));
}

// A second TComPort on the same path in this process is refused with "Device or resource busy".
// Its hint ends with this process's PID. Once the first port closes, the second one opens.
TEST_F(Open, ASecondPortInThisProcessIsRefused) {
    port.Open();
    TComPort second;
    second.setPort(pty.slavePath());
    const QStringList lines = messageLines(second);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0] + '\r' + lines[1],
              "TCOMPORT : cannot open " + pty.slavePath() + "\rDevice or resource busy");
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("(PID %1).").arg(::getpid())))
        << lines[2].toStdString();
    EXPECT_FALSE(second.Opened());
    port.Close();
    EXPECT_EQ(openError(second), QString());
    EXPECT_TRUE(second.Opened());
}

TEST_F(Open, AnotherProcessCannotTakeAnOpenPort) {
    port.Open();
    // The open port holds an exclusive flock, so the child's non-blocking flock fails.
    LockingChild child(pty.slavePath());
    EXPECT_FALSE(child.locked());
}

TEST_F(Open, APortHeldByAnotherProcessIsRefusedUntilReleased) {
    {
        // The inner block ends the child, and its destructor releases and reaps it, before the
        // final open is tried.
        LockingChild child(pty.slavePath());
        ASSERT_TRUE(child.locked());
        const QStringList lines = messageLines(port);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0] + '\r' + lines[1],
                  "TCOMPORT : cannot open " + pty.slavePath() + "\rDevice or resource busy");
        // The child is a copy of this test program, under the same name.
        EXPECT_EQ(lines[2], QStringLiteral("%1 is in use by %2 (PID %3).")
                                .arg(pty.slavePath(), QCoreApplication::applicationName().left(15))
                                .arg(child.pid()));
        EXPECT_FALSE(port.Opened());
    }
    EXPECT_EQ(openError(port), QString());
}

TEST_F(Open, DestroyingAnOpenPortClosesIt) {
    // Deleting an open port must free its lock and descriptor, otherwise the fixture's port would
    // be refused as busy.
    auto* first = new TComPort;
    first->setPort(pty.slavePath());
    first->Open();
    delete first;
    EXPECT_EQ(openError(port), QString());
}

// expected holds only the PARODD, CMSPAR and CSTOPB bits, the ones a pseudo-terminal keeps.
struct LineCase {
    TParity parity;
    TStopBit stopBits;
    quint8 dataBits;
    tcflag_t expected; // parity kind and stop-bit flags
};

class LineSettings : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineSettings, AreAppliedRawWithoutFlowControl) {
    const LineCase c = GetParam();
    Pty pty;
    TComPort port;
    port.setPort(pty.slavePath());
    port.setParity(c.parity);
    port.setStopBits(c.stopBits);
    port.setDataBits(c.dataBits);
    port.Open();
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &tio), 0);
    // A pseudo-terminal forces CS8 and clears PARENB; the other flags stay.
    EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR | CSTOPB), c.expected);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INPCK), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B9600));
}

// Mark parity gives PARODD|CMSPAR and space parity gives CMSPAR alone. Both two stop bits (snTWO)
// and sbONE5 with 5 data bits set CSTOPB.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSettings,
    ::testing::Values(LineCase{TParity::ptNONE, TStopBit::sbONE, 8, 0},
                      LineCase{TParity::ptODD, TStopBit::sbONE, 8, PARODD},
                      LineCase{TParity::ptEVEN, TStopBit::snTWO, 7, CSTOPB},
                      LineCase{TParity::ptMARK, TStopBit::sbONE, 8, PARODD | CMSPAR},
                      LineCase{TParity::ptSPACE, TStopBit::sbONE5, 5, CMSPAR | CSTOPB}));

// The tcgetattr result is ignored. On failure tio stays zeroed and the speed reads as 0.
speed_t lineSpeed(const Pty& pty) {
    termios tio{};
    ::tcgetattr(pty.slaveFd(), &tio);
    return ::cfgetospeed(&tio);
}

TEST_F(Open, ABaudWriteWhileClosedIsOnlyStoredAndUsedAtTheNextOpen) {
    // Setting the baud while closed changes only the stored value; the line keeps its old speed
    // until Open.
    port.setBaud(19200);
    EXPECT_EQ(port.Baud(), 19200u);
    EXPECT_NE(lineSpeed(pty), speed_t(B19200));
    port.Open();
    EXPECT_EQ(lineSpeed(pty), speed_t(B19200));
}

TEST_F(Open, ABaudWriteWhileOpenTakesEffectAtOnce) {
    port.Open();
    EXPECT_EQ(lineSpeed(pty), speed_t(B9600));
    port.setBaud(115200);
    EXPECT_EQ(lineSpeed(pty), speed_t(B115200));
}

TEST_F(Open, AnUnsupportedLineSettingIsAnError) {
    // An unsupported baud or data-bit count is rejected by Open with its own message. While the
    // port is open, setBaud(7) throws at once and neither closes the port nor changes the line.
    port.setBaud(12345);
    EXPECT_EQ(openError(port),
              "TCOMPORT : cannot open " + pty.slavePath() + "\runsupported baud rate 12345");
    EXPECT_FALSE(port.Opened());
    port.setBaud(9600);
    port.setDataBits(9);
    EXPECT_EQ(openError(port),
              "TCOMPORT : cannot open " + pty.slavePath() + "\runsupported number of data bits 9");
    port.setDataBits(8);
    port.Open();
    EXPECT_THROW(port.setBaud(7), EComError);
    EXPECT_EQ(lineSpeed(pty), speed_t(B9600)); // the line keeps its rate
    EXPECT_TRUE(port.Opened());
}

// A terminal in cooked mode at 38400, as a shell or another terminal program
// leaves it, is found that way again after the port was used raw at 9600.
TEST_F(Open, CloseGivesTheLineBackItsSettingsFromTheOpen) {
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);
    before.c_lflag |= ICANON | ECHO | ISIG;
    before.c_oflag |= OPOST;
    ::cfsetspeed(&before, B38400);
    ASSERT_EQ(::tcsetattr(pty.slaveFd(), TCSANOW, &before), 0);
    // The settings are read back because the pseudo-terminal may adjust what was set. The
    // comparison then uses the values the kernel actually holds.
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);

    port.Open();
    EXPECT_EQ(lineSpeed(pty), speed_t(B9600));
    port.Close();

    termios after{};
    ASSERT_EQ(::tcgetattr(pty.slaveFd(), &after), 0);
    EXPECT_EQ(::cfgetospeed(&after), speed_t(B38400));
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

} // namespace
