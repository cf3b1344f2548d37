// SPDX-License-Identifier: GPL-3.0-or-later
// orbexctl's commands, exit statuses and ports, through the real executable.
#include "CommandTable.h"
#include "OrbexctlRun.h"
#include "ParameterSettings.h"

#include <QRegularExpression>
#include <csignal>

namespace {

// Puts --port and the emulator's slave path in front of the given arguments.
QStringList on(const DevsimProcess& devsim, QStringList arguments) {
    return QStringList{QStringLiteral("--port"), devsim.slavePath()} + arguments;
}

TEST(Orbexctl, InfoShowsModelFirmwareChecksumsAndOption) {
    auto devsim = startDevsim({"--type", "65"});
    const OrbexctlRun run = runOrbexctl(on(*devsim, {"info"}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList({"model: Orbex Delta (device type 65)", "firmware: 1.4",
                                           "I  = 1A2B", "K  = 3C4D", "S  = 5E6F", "V  = 7081",
                                           "F  = 92A3", "SDI option: installed"}));
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(Orbexctl, GetTakesPropertyNamesAndReplyKeys) {
    auto devsim = startDevsim();
    // Both property names (hPos) and reply keys (UNIT, OFMT) are accepted. Each value is printed
    // under the name it was asked by.
    const OrbexctlRun run = runOrbexctl(on(*devsim, {"get", "hPos", "UNIT", "deviceType", "OFMT"}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList({"hPos=128", "UNIT=44928", "deviceType=64", "OFMT=1"}));
}

TEST(Orbexctl, SetPrintsWhatTheDeviceReportedAndSaysWhenItClamped) {
    auto devsim = startDevsim();
    // hPos is within range, but blackLevel is clamped to 128. A clamp makes the whole command end
    // with status 1.
    OrbexctlRun run = runOrbexctl(on(*devsim, {"set", "hPos=140", "blackLevel=200"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.outLines().contains("hPos=140")) << run.out.toStdString();
    EXPECT_TRUE(run.outLines().contains("blackLevel=128")) << run.out.toStdString();
    // The number for a script, the window's text for a person; a value
    // beyond the range has no text.
    EXPECT_EQ(run.err.toStdString(),
              "orbexctl: blackLevel: the device set 128 \"63\", not 200 (it clamped the value)\n");

    // Both values are clamped, and each clamp gets its own message line.
    run = runOrbexctl(on(*devsim, {"set", "formatimage=7", "zhSiz=300"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.outLines(), QStringList({"formatimage=2", "zhSiz=255"}));
    EXPECT_EQ(run.err.toStdString(),
              "orbexctl: formatimage: the device set 2 \"NTSC J (59,94 Hz)\", not 7 (it clamped "
              "the value)\n"
              "orbexctl: zhSiz: the device set 255 \"500%\", not 300 (it clamped the value)\n");

    // VP is a reply key. set accepts it and prints the result under the property name vPos.
    run = runOrbexctl(on(*devsim, {"set", "VP=100"}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList({"vPos=100"}));
    // The emulator keeps its values between runs: hPos from the first set, vPos from the last, and
    // blackLevel at its clamped 128.
    run = runOrbexctl(on(*devsim, {"get", "hPos", "vPos", "blackLevel"}));
    EXPECT_EQ(run.outLines(), QStringList({"hPos=140", "vPos=100", "blackLevel=128"}));
}

TEST(Orbexctl, InStandByASettingIsSaidToBeIgnoredWithItsOwnStatus) {
    // In stand-by the device obeys only the stand-by command and answers
    // with the unchanged value.
    auto devsim = startDevsim();
    // Putting the unit in stand-by needs --force.
    ASSERT_EQ(runOrbexctl(on(*devsim, {"set", "--force", "STADNBY=1"})).status, 0);
    const struct {
        QStringList arguments;
        int status;
        QStringList out;
        const char* err;
    } cases[] = {
        {{"set", "hPos=10"},
         7,
         {"hPos=128"},
         "orbexctl: hPos: the unit is in stand-by and ignored the value 10 \"-118\"\n"},
        // A command that acts once did not act.
        {{"set", "--force", "imageadjust=1"},
         7,
         {"imageadjust=0"},
         "orbexctl: imageadjust: the unit is in stand-by and ignored the value 1\n"},
        // The value the unit already holds is what was asked.
        {{"set", "hPos=128"}, 0, {"hPos=128"}, ""},
        // Stand-by first, then the value: the unit is awake for it.
        {{"set", "--force", "STADNBY=0", "hPos=10"}, 0, {"STADNBY=0", "hPos=10"}, ""},
    };
    // The cases run in order against one emulator. The last case wakes the unit, so it has to stay
    // last.
    for (const auto& c : cases) {
        const OrbexctlRun run = runOrbexctl(on(*devsim, c.arguments));
        EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.outLines(), c.out) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.err.toStdString(), c.err);
    }
}

TEST(Orbexctl, ACommandThatActsOnceIsConfirmedByItsOwnReply) {
    auto devsim = startDevsim();
    for (const char* name :
         {"memocentering", "remindcenter", "imageadjust", "deletcentememo", "factoryReset"}) {
        // Each round first moves blackLevel away from 128, so the factory reset's effect can be
        // seen after the loop.
        ASSERT_EQ(runOrbexctl(on(*devsim, {"set", "blackLevel=70"})).status, 0);
        const OrbexctlRun run =
            runOrbexctl(on(*devsim, {"set", "--force", QString::fromLatin1(name) + "=1"}));
        EXPECT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
        EXPECT_EQ(run.outLines(), QStringList({QString::fromLatin1(name) + ": done"}));
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // The last one, the factory reset, did act.
    EXPECT_EQ(runOrbexctl(on(*devsim, {"get", "blackLevel"})).outLines(),
              QStringList({"blackLevel=128"}));
}

TEST(Orbexctl, SendPrintsTheRepliesToARawCommand) {
    auto devsim = startDevsim();
    // The text "150h" is a value followed by a code. The time-out bounds how long send waits for
    // replies, which are printed as received.
    const OrbexctlRun run = runOrbexctl(on(*devsim, {"--timeout", "1500", "send", "150h"}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList({"HP150"}));
    // The raw command changed hPos, just as a set would.
    EXPECT_EQ(runOrbexctl(on(*devsim, {"get", "hPos"})).outLines(), QStringList({"hPos=150"}));
}

TEST(Orbexctl, SendNeedsForceForEveryWholeUnitCommandItsTextHolds) {
    auto devsim = startDevsim();
    // Read as the device reads the text: a value, then a code.
    const struct {
        const char* text;
        const char* name;
    } refused[] = {
        {"1Y", "factoryReset"}, {"1ZZ", "STADNBY"},      {"1yl", "lockings"},
        {"1z", "freeze"},       {"0z", "freeze"},        {"150h1M", "memocentering"},
        {"5@", "addrdbg"},      {"q1yp", "imageadjust"}, {"#12>", "datadbg"},
    };
    // Each refusal ends with status 2 and no output. The message names the guarded command the
    // text holds.
    for (const auto& c : refused) {
        const OrbexctlRun run = runOrbexctl(on(*devsim, {"send", c.text}));
        EXPECT_EQ(run.status, 2) << c.text;
        EXPECT_TRUE(run.out.isEmpty()) << c.text;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("orbexctl: %1 ").arg(c.name)))
            << c.text << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("; give --force to send it")) << run.err.toStdString();
    }
    // Nothing went out, not even the harmless part before the guarded one.
    EXPECT_EQ(runOrbexctl(on(*devsim, {"get", "hPos", "freeze", "STADNBY"})).outLines(),
              QStringList({"hPos=128", "freeze=0", "STADNBY=0"}));

    const struct {
        QStringList arguments;
        QStringList replies;
    } sent[] = {
        {{"send", "Y"}, {"FRES0"}},            // a code alone asks for the value
        {{"send", "1 Y"}, {"FRES0"}},          // the blank voids the 1
        {{"send", "--force", "1z"}, {"FRZ1"}}, // with --force it goes
        {{"send", "--force", "0z2h"}, {"FRZ0", "HP2"}},
    };
    // "0z2h" carries two commands, so two replies come back, one per command.
    for (const auto& c : sent) {
        const OrbexctlRun run =
            runOrbexctl(on(*devsim, QStringList{"--timeout", "1000"} + c.arguments));
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.outLines(), c.replies) << c.arguments.join(' ').toStdString();
    }
}

TEST(Orbexctl, WatchPrintsTimedLinesUntilInterrupted) {
    auto devsim = startDevsim();
    // Runs the watch twice, plain and then with --raw, against the same emulator.
    for (const bool raw : {false, true}) {
        QProcess watch;
        QStringList arguments = on(*devsim, {"watch"});
        if (raw)
            arguments << "--raw";
        startOrbexctl(watch, arguments);
        ASSERT_TRUE(watch.waitForStarted());
        QByteArray out;
        // Reads until "VERU" shows up in the output, or until nothing arrives for 10 s.
        while (!out.contains("VERU") && watch.waitForReadyRead(10000))
            out += watch.readAllStandardOutput();
        ::kill(pid_t(watch.processId()), SIGINT);
        // watch must treat SIGINT as a normal end, with exit code 0.
        ASSERT_TRUE(watch.waitForFinished(10000));
        EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(watch.exitCode(), 0);
        out += watch.readAllStandardOutput();
        // A UTC time with milliseconds and a trailing Z, then one space before the reply.
        const QString time = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
        // Raw mode adds the value in hex and in binary, grouped by four: 128 is 0080h and
        // 0000.0000.1000.0000b.
        const QString hPos =
            raw ? QStringLiteral("HP128   0080h   0000.0000.1000.0000b") : QStringLiteral("HP128");
        // MultilineOption lets ^ and $ match at each line of the output.
        EXPECT_TRUE(QRegularExpression(QLatin1Char('^') + time + QStringLiteral("DEV64"),
                                       QRegularExpression::MultilineOption)
                        .match(QString::fromLatin1(out))
                        .hasMatch())
            << out.constData();
        EXPECT_TRUE(QRegularExpression(QLatin1Char('^') + time + hPos + QLatin1Char('$'),
                                       QRegularExpression::MultilineOption)
                        .match(QString::fromLatin1(out))
                        .hasMatch())
            << out.constData();
    }
}

TEST(Orbexctl, APortThatCannotOpenGivesStatus3AndThePortsMessage) {
    // Only the port's open failure can give status 3 here. The message must be one line with no
    // CR.
    const OrbexctlRun run = runOrbexctl({"--port", "/nonexistent/ttyX", "get", "hPos"});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("orbexctl: cannot open /nonexistent/ttyX: "))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains('\r'));
    // The tool does not wait for the port, so it promises no connection later.
    EXPECT_TRUE(run.err.contains("/nonexistent/ttyX is not there")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("as soon as")) << run.err.toStdString();
}

TEST(Orbexctl, APortInUseGivesStatus3) {
    auto devsim = startDevsim();
    QProcess holder;
    startOrbexctl(holder, on(*devsim, {"watch"}));
    // Once the watch has printed something, it has the port open.
    ASSERT_TRUE(holder.waitForReadyRead(10000)); // it holds the port now
    // The second run cannot open the port the watch holds, so it gets status 3.
    const OrbexctlRun run = runOrbexctl(on(*devsim, {"get", "hPos"}));
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("orbexctl: cannot open " + devsim->slavePath()))
        << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    // terminate sends SIGTERM, and watch still ends with exit code 0.
    holder.terminate();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
}

TEST(Orbexctl, ASilentDeviceGivesStatus4AndNoPartialDump) {
    // The emulator stays silent for 600 s, longer than the test runs. The 800 ms time-out is
    // echoed in the message.
    auto devsim = startDevsim({"--silent-for", "600000"});
    const OrbexctlRun run = runOrbexctl(on(*devsim, {"--timeout", "800", "dump"}));
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_EQ(run.err, "orbexctl: no device answered within 800 ms\n");
}

TEST(Orbexctl, TwoPortsWorkSideBySideWithTheirNamesInFront) {
    auto gamma = startDevsim();
    auto delta = startDevsim({"--type", "65"});
    const QString a = gamma->slavePath();
    const QString b = delta->slavePath();
    OrbexctlRun run = runOrbexctl({"--port", a, "--port", b, "get", "DEV", "hPos"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The two ports' lines can arrive in either order, so both lists are sorted before comparing.
    QStringList lines = run.outLines();
    lines.sort();
    QStringList expected{a + ": DEV=64", a + ": hPos=128", b + ": DEV=65", b + ": hPos=128"};
    expected.sort();
    EXPECT_EQ(lines, expected);

    // The highest status counts, and the answering port still does its work.
    run = runOrbexctl({"--port", a, "--port", "/nonexistent/ttyX", "get", "hPos"});
    // The failed port's 3 outweighs the working port's 0, and the working port's output is still
    // printed.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.outLines(), QStringList({a + ": hPos=128"}));
    EXPECT_TRUE(run.err.startsWith("orbexctl: /nonexistent/ttyX: cannot open"))
        << run.err.toStdString();
}

TEST(Orbexctl, SilentPortsAreWaitedForAtTheSameTimeNotInTurn) {
    auto one = startDevsim({"--silent-for", "600000"});
    auto two = startDevsim({"--silent-for", "600000"});
    auto three = startDevsim({"--silent-for", "600000"});
    // Three silent ports with a 3000 ms time-out each.
    const OrbexctlRun run = runOrbexctl({"--timeout", "3000", "--port", one->slavePath(), "--port",
                                         two->slavePath(), "--port", three->slavePath(), "info"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.err.count("no device answered"), 3);
    // In turn it would take 9 s; side by side a little over 3 s.
    EXPECT_LT(run.elapsedMs, 7000);
}

TEST(Orbexctl, UsageErrorsGiveStatus2BeforeAnyPortOpens) {
    // No emulator on this port: a usage error must come first.
    const QStringList cases[] = {
        {},
        {"frobnicate"},
        {"--bogus", "info"},
        {"get"},
        {"get", "hpos"},
        {"set", "hPos"},
        {"set", "hPos=abc"},
        {"set", "hPos=-1"},
        {"set", "hPos=4294967296"},
        {"set", "deviceType=65"},
        {"set", "hPos=1", "HP=2"},
        {"info", "extra"},
        {"send"},
        {"restore"},
        {"restore", "/nonexistent/profile"},
        {"--timeout", "soon", "info"},
        {"--timeout", "0", "info"},
    };
    for (const QStringList& arguments : cases) {
        // The port cannot open, so an open attempt would give status 3. Status 2 shows that the
        // usage check ran first. The error text must not contain "TCOMPORT".
        const OrbexctlRun run = runOrbexctl(QStringList{"--port", "/nonexistent/ttyX"} + arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith("orbexctl: ")) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("TCOMPORT")) << run.err.toStdString();
    }
}

// Names that stand for no port are usage errors, told in one line, a long
// one cut, with no port opened.
TEST(Orbexctl, PortNamesThatStandForNoPortAreUsageErrors) {
    // A 300-character host makes the echoed name long. The check below needs the message to stay
    // under 400 characters, so the name must be cut.
    const QString longHost(300, 'x');
    const struct {
        QString port;
        const char* says;
    } cases[] = {
        {"com0", "--port com0: the COM names are com1 to com10"},
        {"COM11", "--port COM11: the COM names are com1 to com10"},
        {R"(\\.\com12)", "the COM names are com1 to com10"},
        {"tcp://rack-3", "\"tcp://rack-3\" is not a network port name. Write tcp://HOST:PORT"},
        {"rfc2217://" + longHost + ":1", "xxx...\" is not a network port name. Write"},
    };
    for (const auto& test : cases) {
        const OrbexctlRun run = runOrbexctl({"--port", test.port, "info"});
        EXPECT_EQ(run.status, 2) << qPrintable(test.port);
        EXPECT_TRUE(run.err.startsWith("orbexctl: ")) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(test.says)) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains(".:")) << qPrintable(run.err);
        EXPECT_LT(run.err.size(), 400) << qPrintable(run.err);
    }
}

// Control characters in echoed input are printed as escapes such as \x1b, \n, \r and \x07, not
// raw.
TEST(Orbexctl, UsageErrorsSayWhatIsWrongWithEchoedInputEscaped) {
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"set", "--dry-run", "hPos=77"}, "--dry-run does not apply to set"},
        {{"get", "--json", "hPos"}, "--json does not apply to get"},
        {{"restore", "--force", "x.profile"}, "--force does not apply to restore"},
        {{"list"}, "--port does not apply to list"},
        {{"set", "hPos=abc"}, "hPos: the value \"abc\" is not a whole number"},
        {{"set", "hPos=-1"}, "hPos: the value \"-1\" is not a whole number"},
        {{"set", "hPos=4294967296"}, "hPos: the value \"4294967296\" is outside 0 to 4294967295"},
        {{"set", "hPos=1\x1b[2J"}, "hPos: the value \"1\\x1b[2J\" is not a whole number"},
        {{"set", "h\nPos=1"}, "unknown setting \"h\\nPos\""},
        {{"get", "h\rPos"}, "unknown parameter \"h\\rPos\""},
        {{"frob\x07"}, "unknown command \"frob\\x07\""},
        {{"dump", "--output-dir", "/nonexistent/folder"},
         "--output-dir /nonexistent/folder: no such folder"},
        {{"set", "factoryReset=1"},
         "factoryReset returns every setting of the device to its factory value; give --force to "
         "send it"},
    };
    for (const auto& c : cases) {
        const OrbexctlRun run =
            runOrbexctl(QStringList{"--port", "/nonexistent/ttyX"} + c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        // Each message is exactly one line, followed by the hint to try --help.
        EXPECT_EQ(run.err.toStdString(), QStringLiteral("orbexctl: %1\nTry 'orbexctl --help'.\n")
                                             .arg(QString::fromUtf8(c.message))
                                             .toStdString());
    }
}

TEST(Orbexctl, CommandsThatARestoreNeverSendsNeedForce) {
    auto devsim = startDevsim();
    // Only the parameters whose profile role is Never are checked. Each one refuses a plain set
    // with status 2 and asks for --force.
    for (int i = 0; i < CommandTable::ParameterCount; ++i) {
        if (ParameterSettings::profileRole(i) != ParameterSettings::ProfileRole::Never)
            continue;
        const QString name = CommandTable::propertyName(i);
        const OrbexctlRun run = runOrbexctl(on(*devsim, {"set", name + "=0"}));
        EXPECT_EQ(run.status, 2) << name.toStdString();
        EXPECT_TRUE(run.err.startsWith("orbexctl: " + name + " ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("; give --force to send it")) << run.err.toStdString();
    }
    // With --force it goes out: freeze on, then off.
    OrbexctlRun run = runOrbexctl(on(*devsim, {"set", "--force", "freeze=1"}));
    // With --force, freeze goes on and then off, so the emulator ends the test as it began.
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList({"freeze=1"}));
    run = runOrbexctl(on(*devsim, {"set", "--force", "freeze=0"}));
    EXPECT_EQ(run.outLines(), QStringList({"freeze=0"}));
}

TEST(Orbexctl, HelpAndVersionNeedNoDisplay) {
    // The help text must mention each listed option and command form.
    OrbexctlRun run = runOrbexctl({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"--port", "--timeout", "restore FILE", "watch", "send [--force] TEXT"})
        EXPECT_TRUE(run.out.contains(word)) << word;
    run = runOrbexctl({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "orbexctl 1.04.00.00\n");
}

TEST(Orbexctl, ListShowsWhatEachPortNameResolvesTo) {
    QProcess list;
    // Builds its own environment rather than using startOrbexctl. ORBEX_COM3 names a path for
    // com3, and ORBEX_COM1 is removed so com1 shows /dev/ttyS0.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORBEX_COM3", "/tmp/orbex-test-com3");
    env.remove("ORBEX_COM1");
    list.setProcessEnvironment(env);
    list.start(orbexctlProgram(), {"list"});
    ASSERT_TRUE(list.waitForFinished(30000));
    EXPECT_EQ(list.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(list.readAllStandardOutput());
    EXPECT_TRUE(out.contains(
        QRegularExpression(R"(^  com1 +/dev/ttyS0\b)", QRegularExpression::MultilineOption)))
        << out.toStdString();
    // The com3 line must show the path given in ORBEX_COM3, marked (missing).
    EXPECT_TRUE(out.contains(QRegularExpression(R"(^  com3 +/tmp/orbex-test-com3 \(missing\)$)",
                                                QRegularExpression::MultilineOption)))
        << out.toStdString();
    // com10 is expected to resolve to /dev/ttyS9.
    EXPECT_TRUE(out.contains(
        QRegularExpression(R"(^  com10 +/dev/ttyS9\b)", QRegularExpression::MultilineOption)))
        << out.toStdString();
}

} // namespace
