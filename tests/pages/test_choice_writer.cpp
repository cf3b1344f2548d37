// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing reaches the device that nobody asked for: a device report only
// changes what the window shows, and a click on a choice is written when it
// asks for something the device does not hold or will not hold once the
// window's own writes are answered.
#include "ChoiceWriter.h"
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
#include <QComboBox>
#include <QElapsedTimer>
#include <QMap>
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

// Steps on the output signal: "c1" the user clicks 1, "r1" the device reports 1.
struct RuleCase {
    const char* name;
    const char* steps;
    Bytes sent;
};

class ClickRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ClickRule, SendsWhatTheDeviceDoesNotHoldOrWillNotHold) {
    const RuleCase c = GetParam();
    TOrbex driver;
    ChoiceWriter writer(driver);
    const int index = ParameterIndex::outsignal;
    Bytes sent;
    driver.OnSentString = [&](QObject*, int) {
        if (driver.sentString() != "?")
            sent << driver.sentString();
    };
    for (const QByteArray& step : QByteArray(c.steps).split(' ')) {
        const QByteArray value = step.mid(1);
        if (step.startsWith('c'))
            writer.write(index, value.toUInt());
        else
            driver.ReceiveData("OSIG" + value + "\r\n");
    }
    EXPECT_EQ(sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickRule,
    ::testing::Values(
        RuleCase{"ReportsNeverWrite", "r1 r2 r0 r1", {}},
        RuleCase{"BeforeAnyReportAClickIsSent", "c0", {"0e"}},
        RuleCase{"AClickOnTheReportedValueSendsNothing", "r1 c1", {}},
        RuleCase{"AClickOnAnotherValueIsSent", "r1 c2", {"2e"}},
        RuleCase{"ADoubleClickSendsOnce", "r0 c1 c1", {"1e"}},
        RuleCase{"AnsweredThenClickedAgain", "r0 c1 r1 c1", {"1e"}},
        // RGBs, RGsB, then the late answer of RGBs re-checks it: the third
        // click takes the choice back and must go out.
        RuleCase{"ATakeBackAfterALateReport", "r0 c1 c2 r1 c1", {"1e", "2e", "1e"}},
        RuleCase{"QuickClicksAllGoOut", "r0 c1 c2 c1 c2 c1", {"1e", "2e", "1e", "2e", "1e"}},
        // The window's last write decides; the front panel's reports do not.
        RuleCase{"AFrontPanelReportWhileAWriteIsInFlight", "r0 c1 r2 c2", {"1e", "2e"}},
        RuleCase{"AfterTheAnswerTheReportedValueCounts", "r0 c1 r1 r2 c2 c1", {"1e", "1e"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A write the device never answers stops counting once its answer is overdue:
// the device's reported value decides again.
TEST(ClickRuleTime, AnUnansweredWriteExpires) {
    TOrbex driver;
    constexpr int AnswerTimeMs = 200;
    ChoiceWriter writer(driver, AnswerTimeMs);
    int writes = 0;
    driver.OnSentString = [&](QObject*, int) { writes += driver.sentString() == "1e"; };
    driver.ReceiveData("OSIG0\r\n");
    writer.write(ParameterIndex::outsignal, 1);
    writer.write(ParameterIndex::outsignal, 1);
    EXPECT_EQ(writes, 1);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitFor([&] { return since.elapsed() > 2 * AnswerTimeMs; }));
    writer.write(ParameterIndex::outsignal, 1);
    EXPECT_EQ(writes, 2);
}

// ----- The window on a line -------------------------------------------------

// The H. position values that settle() writes as markers, as written.
const Bytes MarkerWrites{"77h", "78h"};

// A device that answers every write with its reply line ("1P" -> "OPAT1"),
// the type query with "DEV64" and the refresh request with the lines it is
// given, at `msPerByte` a byte (0: at once). It keeps every command it
// received and, as the unit, the last value written of each command code.
class AnsweringPeer {
public:
    explicit AnsweringPeer(Pty& pty)
        : m_pty(pty), m_notifier(pty.masterFd(), QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readAll(); });
        QObject::connect(&m_pace, &QTimer::timeout, [this] { sendOne(); });
    }

    QByteArray refresh;
    int msPerByte = 0;
    Bytes commands;                // every command, "?" and "#" too, in order
    QMap<QByteArray, qint64> unit; // command code -> value the unit holds

    // The value writes but the markers of settle().
    Bytes writes() const {
        Bytes result;
        for (const QByteArray& c : commands)
            if (c != "?" && c != CommandTable::RefreshRequest && !MarkerWrites.contains(c))
                result << c;
        return result;
    }

    // Lines the unit reports by itself, as its front panel makes it do.
    void report(const QByteArray& lines) { send(lines); }

private:
    void readAll() {
        char chunk[256];
        const ssize_t n = ::read(m_pty.masterFd(), chunk, sizeof chunk);
        if (n <= 0)
            return;
        m_input.append(chunk, n);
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
            answer(digits, m_input.mid(codeStart, end - codeStart));
            at = end;
        }
        m_input.remove(0, at);
    }

    void answer(const QByteArray& digits, const QByteArray& code) {
        commands << digits + code;
        if (code == "?") {
            send("DEV64\r\n");
            return;
        }
        if (code == CommandTable::RefreshRequest) {
            send(refresh);
            return;
        }
        unit[code] = digits.toLongLong();
        for (int i = 0; i < CommandTable::ParameterCount; ++i)
            if (CommandTable::commandCode(i) == code)
                send(CommandTable::replyKey(i) + digits + "\r\n");
    }

    void send(const QByteArray& bytes) {
        if (msPerByte == 0) {
            m_pty.write(bytes);
            return;
        }
        m_output += bytes;
        if (!m_pace.isActive())
            m_pace.start(msPerByte);
    }

    void sendOne() {
        m_pty.write(m_output.left(1));
        m_output.remove(0, 1);
        if (m_output.isEmpty())
            m_pace.stop();
    }

    Pty& m_pty;
    QSocketNotifier m_notifier;
    QByteArray m_input;
    QByteArray m_output; // waiting for the pace
    QTimer m_pace;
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
    // arrives, every report before the first has been shown and every write
    // the window made before has reached the device and been answered. The
    // markers are left out of `sent`.
    void settle() {
        for (const QByteArray& marker : MarkerWrites) {
            const quint32 value = marker.chopped(1).toUInt();
            form->Orbex_D->set_hPos(value);
            ASSERT_TRUE(waitFor([&] { return form->Orbex_D->hPos() == value; }, 20000));
            sent.removeOne(marker);
        }
    }
};

// Every choice, drop-down, selector and bar of the window reported otherwise
// than shown at start.
const QByteArray RefreshUnlikeTheStart = "OPAT1\r\nASP2\r\nSOGI0\r\nLOAD1\r\nHSMT1\r\nOSIG2\r\n"
                                         "RGBI1\r\nGLD1\r\nOFMT1\r\nREFR1\r\nHP140\r\nFLK3\r\n";

TEST_F(WindowOnALine, AfterConnectingTheLineCarriesOnlyTheQueryAndTheRefresh) {
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    AnsweringPeer peer(pty);
    peer.refresh = RefreshUnlikeTheStart;
    connectTo(pty.slavePath());
    EXPECT_EQ(peer.writes(), Bytes{});
    EXPECT_EQ(sent, Bytes{});
    ASSERT_FALSE(peer.commands.isEmpty());
    EXPECT_EQ(peer.commands.first(), "?");
    for (const QByteArray& c : peer.commands)
        EXPECT_TRUE(c == "?" || c == "#" || MarkerWrites.contains(c)) << c.constData();
    // What is shown is what the device reported.
    EXPECT_TRUE(form->LMDRadioButton14->isChecked());
    EXPECT_TRUE(form->LMDRadioButton4->isChecked());
    EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), 2);
    EXPECT_EQ(form->RadioGroup_gload->ItemIndex(), 1);
    EXPECT_EQ(form->ComboBox_OFMT->currentIndex(), 1);
}

class WindowAndPeer : public WindowOnALine {
protected:
    void SetUp() override {
        WindowOnALine::SetUp();
        ASSERT_TRUE(pty.isValid());
        peer.refresh = "OSIG1\r\nOPAT0\r\nSOGI1\r\n";
        connectTo(pty.slavePath());
        sent.clear();
        peer.commands.clear();
    }

    QRadioButton* signalButton(int item) const {
        return form->RadioGroup_signal_sortie->button(item);
    }

    Pty pty;
    AnsweringPeer peer{pty};
};

// The operator's front panel changes the unit quickly; the window follows and
// writes nothing back.
TEST_F(WindowAndPeer, AFrontPanelSequenceSendsNothing) {
    peer.report("OSIG1\r\nOSIG2\r\nSOGI1\r\nSOGI0\r\nASP2\r\nASP1\r\nOPAT1\r\nRGBI1\r\nRGBI0\r\n"
                "GLD1\r\nLOAD1\r\nHSMT1\r\nOFMT2\r\nREFR1\r\nREFR0\r\nHP150\r\n");
    ASSERT_TRUE(waitFor([&] { return form->Orbex_D->hPos() == 150u; }));
    settle();
    EXPECT_EQ(peer.writes(), Bytes{});
    EXPECT_EQ(sent, Bytes{});
    EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), 2);
    EXPECT_TRUE(form->LMDRadioButton4->isChecked());
    EXPECT_TRUE(form->LMDRadioButton13->isChecked());
    EXPECT_TRUE(form->LMDRadioButton6->isChecked());
}

// A click on the choice the device holds sends nothing; a double click on
// another sends it once.
TEST_F(WindowAndPeer, EveryClickSendsExactlyWhatItAsks) {
    form->PageControl1->setCurrentWidget(form->TabSheet_Output);
    RadioDriver::clickIndicator(signalButton(1));       // RGBs, as reported
    RadioDriver::clickIndicator(form->LMDRadioButton5); // "No", as reported
    settle();
    EXPECT_EQ(peer.writes(), Bytes{});
    RadioDriver::clickIndicator(signalButton(2));
    RadioDriver::clickIndicator(signalButton(2));
    settle();
    EXPECT_EQ(peer.writes(), Bytes{"2e"});
    EXPECT_EQ(sent, Bytes{"2e"});
}

// Against a unit that answers at 30 ms a byte: RGBs, RGsB, and once the late
// answer of the first click has re-checked RGBs, RGBs again.
TEST_F(WindowAndPeer, ATakeBackIsSentThoughALateAnswerCheckedItAgain) {
    form->PageControl1->setCurrentWidget(form->TabSheet_Output);
    RadioDriver::clickIndicator(signalButton(2)); // from RGBs, so that RGBs then differs
    settle();
    peer.commands.clear();
    peer.msPerByte = 30;
    QElapsedTimer clicks;
    clicks.start();
    RadioDriver::clickIndicator(signalButton(1));
    RadioDriver::clickIndicator(signalButton(2));
    ASSERT_TRUE(waitFor([&] { return form->RadioGroup_signal_sortie->ItemIndex() == 1; }));
    ASSERT_TRUE(signalButton(1)->isChecked());
    RadioDriver::clickIndicator(signalButton(1));
    const qint64 clickMs = clicks.elapsed();
    settle();
    EXPECT_EQ(peer.writes(), (Bytes{"1e", "2e", "1e"})) << "clicks within " << clickMs << " ms";
    EXPECT_EQ(peer.unit.value("e"), 1);
    EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), 1);
}

// Many clicks in flight against a slow unit: each goes out, and the unit and
// the window end on the last.
TEST_F(WindowAndPeer, ClicksInFlightEndOnTheLast) {
    form->PageControl1->setCurrentWidget(form->TabSheet_Output);
    peer.msPerByte = 5;
    for (int count : {2, 5, 20}) {
        peer.commands.clear();
        Bytes expected;
        // From the choice the unit does not hold, then back and forth.
        int item = form->RadioGroup_signal_sortie->ItemIndex() == 1 ? 2 : 1;
        for (int i = 0; i < count; ++i, item = 3 - item) {
            RadioDriver::clickIndicator(signalButton(item));
            expected << QByteArray::number(item) + "e";
        }
        settle();
        EXPECT_EQ(peer.writes(), expected) << count;
        const int last = 3 - item;
        EXPECT_EQ(peer.unit.value("e"), last) << count;
        EXPECT_EQ(form->RadioGroup_signal_sortie->ItemIndex(), last) << count;
    }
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

// Quick clicks and arrow keys against the emulator: each is written once and
// the window ends on the last.
TEST_F(WindowAndEmulator, QuickChangesAreWrittenOnceEach) {
    form->PageControl1->setCurrentWidget(form->TabSheet_Image);
    for (int count : {2, 5}) {
        sent.clear();
        for (int i = 0; i < count; ++i)
            RadioDriver::clickIndicator(i % 2 == 0 ? form->LMDRadioButton14
                                                   : form->LMDRadioButton13);
        settle();
        const Bytes expected = Bytes{"2a", "1a", "2a", "1a", "2a"}.mid(0, count);
        EXPECT_EQ(sent, expected) << count;
        const bool zoom = count % 2 == 1;
        EXPECT_EQ(form->Orbex_D->oasp(), zoom ? 2u : 1u);
        EXPECT_EQ(form->LMDRadioButton14->isChecked(), zoom);
        EXPECT_EQ(form->Panel2->isVisible(), zoom);
    }
    form->PageControl1->setCurrentWidget(form->TabSheet_Output);
    TRadioGroup* group = form->RadioGroup_signal_sortie;
    RadioDriver::clickIndicator(group->button(1));
    settle();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    for (int count : {2, 5}) {
        sent.clear();
        group->button(group->ItemIndex())->setFocus();
        for (int i = 0; i < count; ++i)
            QTest::keyClick(QApplication::focusWidget(), i % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
        settle();
        EXPECT_EQ(sent, (Bytes{"2e", "1e", "2e", "1e", "2e"}.mid(0, count))) << count;
        EXPECT_EQ(group->ItemIndex(), count % 2 == 0 ? 1 : 2);
    }
}

} // namespace
