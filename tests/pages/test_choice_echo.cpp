// SPDX-License-Identifier: GPL-3.0-or-later
// A choice reported differently from the shown one is written back once; the
// window's own writes still in flight are never written back, so quick
// changes leave the line quiet.
#include "ChoiceEcho.h"
#include "CommandTable.h"
#include "DevsimProcess.h"
#include "MainWindowFixture.h"
#include "Orbex_d.h"
#include "ParameterIndex.h"
#include "Pty.h"
#include "RadioButton.h"
#include "RadioDriver.h"
#include "RadioGroup.h"
#include "Unit_Orbex.h"
#include "Wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Bytes = QByteArrayList;

// ----- The rule, on a driver without a line --------------------------------

// Steps: "w1" the user picks 1, "r1" the device reports 1. The stand-in
// control behaves as a radio choice: showing a report that differs from the
// shown value clicks it, and a click writes.
struct RuleCase {
    const char* name;
    const char* steps;
    Bytes sent;
    quint32 shown;
};

class EchoRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(EchoRule, WritesBackOnlyWhatNoOwnWriteAnswers) {
    const RuleCase c = GetParam();
    TOrbex driver;
    ChoiceEcho echo(driver);
    const int index = ParameterIndex::numberexitaim;
    Bytes sent;
    driver.OnSentString = [&](QObject*, int) {
        if (driver.sentString() != "?")
            sent << driver.sentString();
    };
    quint32 shown = 0;
    auto click = [&](quint32 value) {
        if (value == shown)
            return;
        shown = value;
        echo.write(index, value);
    };
    echo.bindReport(index, [&] { click(driver.value(index)); });
    for (const QByteArray& step : QByteArray(c.steps).split(' ')) {
        const QByteArray value = step.mid(1);
        if (step.startsWith('w'))
            click(value.toUInt());
        else
            driver.ReceiveData("OPAT" + value + "\r\n");
    }
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EchoRule,
    ::testing::Values(
        RuleCase{"LoneReportWrittenBackOnce", "r1 r1", {"1P"}, 1},
        RuleCase{"LoneReportAsShownWritesNothing", "r0", {}, 0},
        RuleCase{"AClickAnswered", "w1 r1", {"1P"}, 1},
        RuleCase{"TwoQuickClicks", "w1 w0 r1 r0", {"1P", "0P"}, 0},
        RuleCase{
            "FiveQuickClicks", "w1 w0 w1 w0 w1 r1 r0 r1 r0 r1", {"1P", "0P", "1P", "0P", "1P"}, 1},
        RuleCase{"AnswersInterleaved", "w1 r1 w0 w1 r0 r1", {"1P", "0P", "1P"}, 1},
        // An older report (the refresh after connecting) overtaken by a click.
        RuleCase{"StaleReportWhileAClickIsInFlight", "w1 r0 r1", {"1P"}, 1},
        // The device set another value than the one written: shown, not fought.
        RuleCase{"DeviceAnswersOtherwise", "w1 r2", {"1P"}, 2},
        RuleCase{"LoneReportAfterTheAnswers", "w1 r1 r0 r0", {"1P", "0P"}, 0},
        // A lost answer: the next answer counts for the older write too.
        RuleCase{"AnswerOfTheLaterWriteOnly", "w1 w0 r0 r1 r1", {"1P", "0P", "1P"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A write the device never answers stops counting once its answer is overdue:
// a later lone report is written back again.
TEST(EchoRuleTime, AnUnansweredWriteExpires) {
    TOrbex driver;
    constexpr int AnswerTimeMs = 1;
    ChoiceEcho echo(driver, AnswerTimeMs);
    const int index = ParameterIndex::outsignal;
    int writes = 0;
    driver.OnSentString = [&](QObject*, int) { writes += driver.sentString() == "2e"; };
    echo.bindReport(index, [&] { echo.write(index, 2); });
    echo.write(index, 1);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitFor([&] { return since.elapsed() > 2 * AnswerTimeMs; }));
    driver.ReceiveData("OSIG2\r\n");
    EXPECT_EQ(writes, 1);
}

// ----- The window on a line -------------------------------------------------

// The H. position values that settle() writes as markers, as written.
const Bytes MarkerWrites{"77h", "78h"};

// A device that answers every write at once with its reply line ("1P" ->
// "OPAT1"), the type query with "DEV64" and the refresh request with the
// lines it is given. It keeps the writes it received.
class AnsweringPeer {
public:
    explicit AnsweringPeer(Pty& pty)
        : m_pty(pty), m_notifier(pty.masterFd(), QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readAll(); });
    }

    QByteArray refresh;
    Bytes received; // value writes, in order

    // The value writes but the markers of settle(), which may overtake the
    // writes that reports cause.
    Bytes writes() const {
        Bytes result = received;
        for (const QByteArray& marker : MarkerWrites)
            result.removeAll(marker);
        return result;
    }

private:
    void readAll() {
        char chunk[256];
        const ssize_t n = ::read(m_pty.masterFd(), chunk, sizeof chunk);
        if (n <= 0)
            return;
        m_input.append(chunk, n);
        QByteArray out;
        qsizetype at = 0;
        while (at < m_input.size()) {
            qsizetype end = at;
            while (end < m_input.size() && std::isdigit(static_cast<unsigned char>(m_input[end])))
                ++end;
            const QByteArray digits = m_input.mid(at, end - at);
            const qsizetype codeStart = end;
            if (end < m_input.size() && (m_input[end] == '?' || m_input[end] == '#'))
                ++end;
            else
                while (end < m_input.size() &&
                       !std::isdigit(static_cast<unsigned char>(m_input[end])) &&
                       m_input[end] != '?' && m_input[end] != '#')
                    ++end;
            if (end == codeStart)
                break; // digits without their code yet
            answer(digits, m_input.mid(codeStart, end - codeStart), out);
            at = end;
        }
        m_input.remove(0, at);
        if (!out.isEmpty())
            m_pty.write(out);
    }

    void answer(const QByteArray& digits, const QByteArray& code, QByteArray& out) {
        if (code == "?") {
            out += "DEV64\r\n";
            return;
        }
        if (code == CommandTable::RefreshRequest) {
            out += refresh;
            return;
        }
        received << digits + code;
        for (int i = 0; i < CommandTable::ParameterCount; ++i)
            if (CommandTable::commandCode(i) == code)
                out += CommandTable::replyKey(i) + digits + "\r\n";
    }

    Pty& m_pty;
    QSocketNotifier m_notifier;
    QByteArray m_input;
};

// The window on a line; it keeps the value writes it sends.
class WindowOnALine : public MainWindowFixture {
protected:
    // Connects and waits until the first refresh has been shown.
    void connectTo(const QString& path) {
        form->Orbex_D->setPortName(path);
        ASSERT_EQ(form->Orbex_D->PortName(), path);
        ASSERT_TRUE(waitFor([&] { return form->Orbex_D->deviceType() == 64u; }, 10000));
        settle();
    }

    // Writes a marker value twice and waits for each answer: once the second
    // arrives, every report before the first has been shown, every write
    // those reports caused has reached the device, and its answer has come
    // back. The markers are left out of `sent`.
    void settle() {
        for (const QByteArray& marker : MarkerWrites) {
            const quint32 value = marker.chopped(1).toUInt();
            form->Orbex_D->set_hPos(value);
            ASSERT_TRUE(waitFor([&] { return form->Orbex_D->hPos() == value; }, 10000));
            sent.removeOne(marker);
        }
    }

    // Two radio buttons picked in turn, `count` picks in all, at once.
    void clickInTurn(QRadioButton* first, QRadioButton* second, int count) {
        for (int i = 0; i < count; ++i)
            RadioDriver::clickIndicator(i % 2 == 0 ? first : second);
    }

    // `count` arrow-key steps between the second and third items of a group.
    void stepInTurn(TRadioGroup* group, int count) {
        if (group->ItemIndex() != 1) {
            RadioDriver::clickIndicator(group->button(1));
            settle();
            sent.clear();
        }
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        group->button(1)->setFocus();
        for (int i = 0; i < count; ++i)
            QTest::keyClick(QApplication::focusWidget(), i % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
    }
};

class WindowAndPeer : public WindowOnALine {
protected:
    void SetUp() override {
        WindowOnALine::SetUp();
        ASSERT_TRUE(pty.isValid());
        connectTo(pty.slavePath());
        sent.clear();
    }

    Pty pty;
    AnsweringPeer peer{pty};
};

TEST_F(WindowAndPeer, TwoAndFiveQuickClicksAreWrittenOnceEach) {
    form->PageControl1->setCurrentWidget(form->TabSheet_Output);
    for (int count : {2, 5}) {
        sent.clear();
        peer.received.clear();
        clickInTurn(form->LMDRadioButton6, form->LMDRadioButton5, count);
        settle();
        const Bytes expected = Bytes{"1P", "0P", "1P", "0P", "1P"}.mid(0, count);
        EXPECT_EQ(sent, expected) << count;
        EXPECT_EQ(peer.writes(), expected);
        const quint32 last = count % 2;
        EXPECT_EQ(form->Orbex_D->numberexitaim(), last);
        EXPECT_EQ(form->LMDRadioButton6->isChecked(), last == 1);
    }
}

TEST_F(WindowAndPeer, TwoAndFiveQuickArrowKeysAreWrittenOnceEach) {
    form->PageControl1->setCurrentWidget(form->TabSheet_Output);
    TRadioGroup* group = form->RadioGroup_signal_sortie;
    for (int count : {2, 5}) {
        sent.clear();
        stepInTurn(group, count);
        settle();
        const Bytes expected = Bytes{"2e", "1e", "2e", "1e", "2e"}.mid(0, count);
        EXPECT_EQ(sent, expected) << count;
        const int last = count % 2 == 0 ? 1 : 2;
        EXPECT_EQ(form->Orbex_D->outsignal(), static_cast<quint32>(last));
        EXPECT_EQ(group->ItemIndex(), last);
    }
}

// The first refresh writes back every choice that differs from the shown
// one, once, and nothing more.
TEST_F(WindowOnALine, TheFirstRefreshWritesBackEachDifferentChoiceOnce) {
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    AnsweringPeer peer(pty);
    peer.refresh = "OPAT1\r\nASP2\r\nSOGI0\r\nLOAD1\r\nHSMT1\r\nOSIG2\r\nRGBI1\r\nGLD1\r\n";
    connectTo(pty.slavePath());
    EXPECT_EQ(sent, (Bytes{"1P", "2a", "0E", "1l", "1L", "2e", "1D", "1GL"}));
    EXPECT_EQ(peer.writes(), sent);
    EXPECT_TRUE(form->LMDRadioButton14->isChecked());
    EXPECT_EQ(form->RadioGroup_gload->ItemIndex(), 1);
}

class WindowAndEmulator : public WindowOnALine {
protected:
    void SetUp() override {
        WindowOnALine::SetUp();
        ASSERT_TRUE(devsim.start());
        connectTo(devsim.slavePath());
        sent.clear();
    }

    DevsimProcess devsim;
};

TEST_F(WindowAndEmulator, TwoAndFiveQuickChangesAreWrittenOnceEach) {
    form->PageControl1->setCurrentWidget(form->TabSheet_Image);
    for (int count : {2, 5}) {
        sent.clear();
        clickInTurn(form->LMDRadioButton14, form->LMDRadioButton13, count);
        settle();
        const Bytes expected = Bytes{"2a", "1a", "2a", "1a", "2a"}.mid(0, count);
        EXPECT_EQ(sent, expected) << count;
        const bool zoom = count % 2 == 1;
        EXPECT_EQ(form->Orbex_D->oasp(), zoom ? 2u : 1u);
        EXPECT_EQ(form->LMDRadioButton14->isChecked(), zoom);
        EXPECT_EQ(form->Panel2->isVisible(), zoom);
    }
    form->PageControl1->setCurrentWidget(form->TabSheet_Output);
    for (int count : {2, 5}) {
        sent.clear();
        stepInTurn(form->RadioGroup_signal_sortie, count);
        settle();
        EXPECT_EQ(sent, (Bytes{"2e", "1e", "2e", "1e", "2e"}.mid(0, count))) << count;
        EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), count % 2 == 0 ? 1 : 2);
    }
}

} // namespace
