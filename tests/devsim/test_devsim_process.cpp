// SPDX-License-Identifier: GPL-3.0-or-later
// orbex-devsim as a program: started as a child process, talked to through
// the slave side of its pseudo-terminal.
#include "CommandTable.h"
#include "DevsimProcess.h"
#include "Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The program's end of the line, opened as a serial port would be.
class Slave {
public:
    // Opened with O_NOCTTY so the test process does not take the line as its controlling terminal,
    // and with O_NONBLOCK so the read loop in readLines returns at once when nothing is waiting.
    // If open fails, m_fd stays negative, raw mode is skipped and isOpen reports false.
    explicit Slave(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        termios tio{};
        if (m_fd >= 0 && tcgetattr(m_fd, &tio) == 0) {
            // Raw mode stops the terminal layer from echoing, editing or translating bytes. The CR
            // LF endings that readLines counts then arrive exactly as the program wrote them.
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~Slave() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    void send(const QByteArray& bytes) {
        // ASSERT_EQ can be used here only because send returns void. A write of fewer bytes than
        // given, or a failed write returning -1, fails the test.
        ASSERT_EQ(::write(m_fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // Reads until `count` CR LF ended lines arrived or the time is up.
    QByteArray readLines(int count, int timeoutMs = 5000) {
        QByteArray in;
        waitFor(
            [&] {
                // Each call of the condition drains everything already readable. The non-blocking
                // read ends the loop with -1 when the line is empty, or with 0 once the far end is
                // gone.
                char buffer[4096];
                for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
                    in.append(buffer, n);
                // Counts CR LF pairs across all bytes gathered so far, so replies split over
                // several reads still add up.
                return in.count("\r\n") >= count;
            },
            timeoutMs);
        // Whatever arrived is returned even if fewer lines came before the timeout. On a silent
        // device this is an empty array, which the silence tests test for.
        return in;
    }
    QByteArray ask(const QByteArray& command, int lines = 1, int timeoutMs = 5000) {
        send(command);
        return readLines(lines, timeoutMs);
    }

private:
    int m_fd;
};

// Each model gets its own process, started and stopped within the iteration. "140h" sets HP and is
// answered with the new value, and "#" must yield exactly ParameterCount lines. stop is expected
// to report exit code 0.
TEST(DevsimProcess, AnswersTheTypeItWasGiven) {
    for (const char* type : {"64", "65"}) {
        DevsimProcess devsim({"--type", type});
        ASSERT_TRUE(devsim.start());
        Slave line(devsim.slavePath());
        ASSERT_TRUE(line.isOpen());
        EXPECT_EQ(line.ask("?"), QByteArray("DEV") + type + "\r\n");
        EXPECT_EQ(line.ask("140h"), "HP140\r\n");
        EXPECT_EQ(line.ask("#", CommandTable::ParameterCount).count("\r\n"),
                  CommandTable::ParameterCount);
        EXPECT_EQ(devsim.stop(), 0);
    }
}

// The inner scope closes the first Slave before the second one opens. The bare "h" query must
// still return 140, so the value set through the first opening survives the close and reopen.
TEST(DevsimProcess, LinePersistsWhenTheProgramReopensThePort) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.start());
    {
        Slave first(devsim.slavePath());
        EXPECT_EQ(first.ask("140h"), "HP140\r\n");
    }
    Slave again(devsim.slavePath());
    EXPECT_EQ(again.ask("h"), "HP140\r\n");
}

TEST(DevsimProcess, EndsCleanlyOnSignalsAndRemovesItsLink) {
    // Each signal gets a fresh temporary directory and process, so the removal of one run's link
    // cannot hide a leftover from another.
    for (int signalNumber : {SIGTERM, SIGINT}) {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("ttyORBEX"));
        DevsimProcess devsim({"--link", link});
        ASSERT_TRUE(devsim.start());
        EXPECT_EQ(QFile::symLinkTarget(link), devsim.slavePath());
        Slave line(link);
        EXPECT_EQ(line.ask("?"), "DEV64\r\n");

        devsim.signal(signalNumber);
        ASSERT_TRUE(devsim.process().waitForFinished(10000));
        EXPECT_EQ(devsim.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(devsim.process().exitCode(), 0);
        // QFileInfo reports a dangling link as a symlink too, so false here means the link itself
        // was removed, not just its target.
        EXPECT_FALSE(QFileInfo(link).isSymLink());
    }
}

// A regular file already sits at the link path. The program must exit with code 1 and leave the
// file's contents as they were.
TEST(DevsimProcess, RefusesToReplaceAFileWithItsLink) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
    file.close();

    QProcess devsim;
    devsim.start(DevsimProcess::program(), {"--link", path});
    ASSERT_TRUE(devsim.waitForFinished(10000));
    EXPECT_EQ(devsim.exitCode(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "data");
}

TEST(DevsimProcess, RejectsBadOptions) {
    // Every case must end with exit code 2, a usage text on standard error and nothing on standard
    // output. The cases include an unknown option, a missing, non-numeric or negative value, both
    // pacing options at once, and front-panel lists with no delay, a trailing comma, a negative
    // delay or a name and value the program refuses.
    const QList<QStringList> cases{{"--type", "66"},
                                   {"--noise", "2"},
                                   {"--noise", "x"},
                                   {"--silent-after"},
                                   {"--bogus"},
                                   {"--silent-for", "-5"},
                                   {"--link", ""},
                                   {"--seed", "99999999999"},
                                   {"--replug-after", "-1"},
                                   {"--pace-ms", "0"},
                                   {"--pace", "--pace-ms", "5"},
                                   {"--front-panel", "10:hPos=256"},
                                   {"--front-panel", "10:deviceType=64"},
                                   {"--front-panel", "10:nothing=1"},
                                   {"--front-panel", "hPos=1"},
                                   {"--front-panel", "10:hPos=1,"},
                                   {"--front-panel", "-1:hPos=1"}};
    for (const QStringList& arguments : cases) {
        QProcess devsim;
        devsim.start(DevsimProcess::program(), arguments);
        ASSERT_TRUE(devsim.waitForFinished(10000));
        // The argument list is printed on failure, so a failing case can be told apart from the
        // others.
        EXPECT_EQ(devsim.exitCode(), 2) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(devsim.readAllStandardError().contains("Usage:"));
        EXPECT_TRUE(devsim.readAllStandardOutput().isEmpty());
    }
}

TEST(DevsimProcess, PrintsItsVersionWithoutOpeningALine) {
    QProcess devsim;
    devsim.start(DevsimProcess::program(), {"--version"});
    ASSERT_TRUE(devsim.waitForFinished(10000));
    EXPECT_EQ(devsim.exitCode(), 0);
    // ORBEX_PRODUCT_VERSION is pasted in as a string literal, so the expected text is fixed when
    // the test is built.
    EXPECT_EQ(devsim.readAllStandardOutput(), "orbex-devsim " ORBEX_PRODUCT_VERSION "\n");
    EXPECT_TRUE(devsim.readAllStandardError().isEmpty());
}

TEST(DevsimProcess, Sigusr1TogglesSilence) {
    DevsimProcess devsim;
    ASSERT_TRUE(devsim.start());
    Slave line(devsim.slavePath());
    EXPECT_EQ(line.ask("?"), "DEV64\r\n");

    devsim.signal(SIGUSR1);
    // Silent once a query goes unanswered; it hears nothing meanwhile either.
    EXPECT_TRUE(waitFor([&] { return line.ask("?", 1, 300).isEmpty(); }, 10000));
    // This write is not applied either: once answers resume, "h" still reports 128 rather than
    // 150.
    EXPECT_TRUE(line.ask("150h", 1, 300).isEmpty());

    devsim.signal(SIGUSR1);
    EXPECT_TRUE(waitFor([&] { return line.ask("?", 1, 300) == "DEV64\r\n"; }, 10000));
    EXPECT_EQ(line.ask("h"), "HP128\r\n");
}

// What read() on the program's end gives once the far end is gone.
bool hungUp(int fd) {
    char byte;
    // Returns true on end of file or on an EIO failure. With no data and the far end present, the
    // non-blocking read fails with EAGAIN instead, giving false.
    return ::read(fd, &byte, 1) == 0 || errno == EIO;
}

TEST(DevsimProcess, ReplugsOnScheduleAndOnSigusr2LikeAnAdapter) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyORBEX"));
    // The first unplug comes from the 300 ms schedule, and each unplug lasts 700 ms.
    DevsimProcess devsim({"--link", link, "--replug-after", "300", "--unplugged-for", "700"});
    ASSERT_TRUE(devsim.start());
    QStringList paths{devsim.slavePath()};
    for (int plug = 0; plug < 2; ++plug) {
        Slave line(link);
        ASSERT_TRUE(line.isOpen());
        EXPECT_EQ(line.ask("?"), "DEV64\r\n");
        // The second round also sends SIGUSR2 to unplug the line.
        if (plug == 1)
            devsim.signal(SIGUSR2);
        // The line hangs up and the link is gone while unplugged...
        EXPECT_TRUE(waitFor([&] { return !QFileInfo(link).isSymLink(); }, 10000));
        EXPECT_TRUE(waitFor([&] { return hungUp(line.fd()); }, 5000));
        // ...then a new pseudo-terminal: its path printed, the link on it.
        ASSERT_TRUE(waitFor([&] { return devsim.process().canReadLine(); }, 10000));
        paths << QString::fromLocal8Bit(devsim.process().readLine().trimmed());
        EXPECT_EQ(QFile::symLinkTarget(link), paths.last());
    }
    Slave line(link);
    EXPECT_EQ(line.ask("h"), "HP128\r\n");
    // Three paths: the one from start plus one for each of the two replugs.
    EXPECT_EQ(paths.size(), 3);
}

TEST(DevsimProcess, FallsSilentOnScheduleAndComesBack) {
    DevsimProcess devsim({"--silent-after", "1500", "--silent-for", "1500"});
    ASSERT_TRUE(devsim.start());
    Slave line(devsim.slavePath());
    // Each probe waits at most 200 ms. That is short against the 1500 ms phases, so the sequence
    // answering, silent, answering can be seen.
    auto answered = [&] { return line.ask("?", 1, 200) == "DEV64\r\n"; };
    // Answering, then silent, then answering again, in this order.
    EXPECT_TRUE(waitFor(answered, 10000));
    EXPECT_TRUE(waitFor([&] { return !answered(); }, 10000));
    EXPECT_TRUE(waitFor(answered, 10000));
}

TEST(DevsimProcess, NoiseComesAsWholeLinesBetweenIntactReplies) {
    DevsimProcess devsim({"--noise", "1", "--seed", "7"});
    ASSERT_TRUE(devsim.start());
    Slave line(devsim.slavePath());
    // With noise after every reply, "#" gives each reply followed by a burst.
    const QList<QByteArray> lines = line.ask("#", 2 * CommandTable::ParameterCount).split('\n');
    ASSERT_GE(lines.size(), 2 * CommandTable::ParameterCount);
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        EXPECT_TRUE(lines[2 * i].startsWith(CommandTable::replyKey(i)));
        const QByteArray noise = lines[2 * i + 1];
        // A burst line is 1 to 12 noise bytes plus its CR, which gives sizes 2 to 13.
        EXPECT_TRUE(noise.size() >= 2 && noise.size() <= 13 && noise.endsWith('\r'));
    }
}

TEST(DevsimProcess, PacedOutputTakesTheLineTime) {
    DevsimProcess devsim({"--pace"});
    ASSERT_TRUE(devsim.start());
    Slave line(devsim.slavePath());
    QElapsedTimer clock;
    clock.start();
    const QByteArray all = line.ask("#", CommandTable::ParameterCount, 20000);
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(all.count("\r\n"), CommandTable::ParameterCount);
    // 10 bits a character at 9600 baud; only a lower bound, with margin.
    EXPECT_GE(elapsed, all.size() * 10 * 1000 / 9600 / 2);
}

TEST(DevsimProcess, FrontPanelStepsArriveAsReplyLinesInOrderAndChangeTheValues) {
    // A quick sequence that turns the output signal and sync on green back
    // and forth, then one change later.
    DevsimProcess devsim({"--front-panel",
                          "300:outsignal=1,2:outsignal=2,2:possentrysog=1,2:possentrysog=0,"
                          "200:HP=140"});
    ASSERT_TRUE(devsim.start());
    Slave line(devsim.slavePath());
    const QByteArray played = "OSIG1\r\nOSIG2\r\nSOGI1\r\nSOGI0\r\nHP140\r\n";
    // The five steps arrive unasked as five reply lines in list order: outsignal as OSIG,
    // possentrysog as SOGI and HP as HP.
    EXPECT_EQ(line.readLines(5, 10000), played);
    // The unit holds what its front panel set.
    EXPECT_EQ(line.ask("e"), "OSIG2\r\n");
    EXPECT_EQ(line.ask("h"), "HP140\r\n");

    // SIGRTMIN plays the steps again, over what the host set meanwhile.
    EXPECT_EQ(line.ask("100h"), "HP100\r\n");
    devsim.signal(SIGRTMIN);
    EXPECT_EQ(line.readLines(5, 10000), played);
    EXPECT_EQ(line.ask("h"), "HP140\r\n");
}

TEST(DevsimProcess, PaceMsSendsOneByteEveryNMilliseconds) {
    constexpr int PaceMs = 20;
    DevsimProcess devsim({"--pace-ms", QString::number(PaceMs)});
    ASSERT_TRUE(devsim.start());
    Slave line(devsim.slavePath());
    // The first exchange keeps process start-up out of the timed span.
    EXPECT_EQ(line.ask("?"), "DEV64\r\n"); // the line works; the clock starts after
    QElapsedTimer clock;
    clock.start();
    const QByteArray replies = line.ask("hvk", 3, 20000);
    const qint64 elapsed = clock.elapsed();
    ASSERT_EQ(replies, "HP128\r\nVP128\r\nBLK128\r\n");
    // The first byte goes at once, each further one PaceMs later; generous
    // above, for a busy machine.
    const qint64 expected = (replies.size() - 1) * PaceMs;
    EXPECT_GE(elapsed, expected * 9 / 10);
    EXPECT_LE(elapsed, expected * 3 + 2000);
}

} // namespace
