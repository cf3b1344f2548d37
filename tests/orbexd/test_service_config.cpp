// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceConfig.h"
#include "ServiceOptions.h"

#include <gtest/gtest.h>

namespace {

using Scope = ServiceConfig::Scope;

// One parse case: `name` becomes the suffix of the generated test name, and the two lists give the
// expected outcome in the order the parser produces it.
struct ConfigCase {
    const char* name;
    const char* text;
    Scope scope;
    QStringList units;    // the good ones, "NAME=LINE"
    QStringList problems; // as reported, the file named "f.conf"
};

// Flattens the parsed units to "NAME=LINE" strings in file order, so a whole expected list
// compares in one EXPECT_EQ; a config with no units gives an empty list.
QStringList unitsOf(const ServiceConfig& config) {
    QStringList units;
    for (const UnitConfig& unit : config.units)
        units << unit.name + QLatin1Char('=') + unit.line;
    return units;
}

class ConfigFiles : public ::testing::TestWithParam<ConfigCase> {};

// The file is always named "f.conf" here, so each problem reads "f.conf:N: ...", with N counting
// every line from 1, blank and comment lines included.
TEST_P(ConfigFiles, GiveTheGoodUnitsAndReportEachBadLine) {
    const ConfigCase& c = GetParam();
    const ServiceConfig config = ServiceConfig::parse(QStringLiteral("f.conf"), c.text, c.scope);
    EXPECT_EQ(unitsOf(config), c.units);
    EXPECT_EQ(config.problems, c.problems);
}

const ConfigCase configCases[] = {
    {"Empty", "", Scope::User, {}, {}},
    {"CommentsBlanksAndCrLf",
     "# units\r\n\r\n[unit rack-3]\r\n  line = /dev/ttyUSB0   # the left one\r\n"
     "description = Studio 3, converter above the router\r\n",
     Scope::User,
     {"rack-3=/dev/ttyUSB0"},
     {}},
    {"NetworkLinesAndComNumbersOfAUser",
     "[unit a]\nline=tcp://10.0.0.5:4001\n[unit b]\nline=rfc2217://[fd00::5]:3002\n"
     "[unit C-9]\nline=com3\n",
     Scope::User,
     {"a=tcp://10.0.0.5:4001", "b=rfc2217://[fd00::5]:3002", "C-9=com3"},
     {}},
    {"ComNumbersNotForTheSystem",
     "[unit a]\nline=com3\n[unit b]\nline=/dev/ttyS0\n",
     Scope::System,
     {"b=/dev/ttyS0"},
     {"f.conf:2: com3: COM numbers are for a user's service (the system service has no port "
      "map); write the device's path"}},
    {"BadUnitLinesLeaveTheUnitOut",
     "[unit a]\nline=ttyUSB0\n[unit b]\nline=tcp://host\n[unit c]\nline=com11\n[unit d]\n"
     "description=no line\n[unit e]\nline=/dev/ttyS1\nline=/dev/ttyS2\n[unit f]\nline=/dev/ttyS3\n",
     Scope::User,
     {"f=/dev/ttyS3"},
     {"f.conf:2: \"ttyUSB0\" is not a serial path (/dev/...), tcp://HOST:PORT or "
      "rfc2217://HOST:PORT",
      "f.conf:4: \"tcp://host\" is not a network port name. Write tcp://HOST:PORT or "
      "rfc2217://HOST:PORT: HOST a name, an IPv4 address or an IPv6 address in brackets "
      "([fd00::5]), PORT a number from 1 to 65535.",
      "f.conf:6: com11: COM numbers go from 1 to 10", "f.conf:7: unit d has no line",
      "f.conf:11: line is given twice in this section"}},
    {"BadHeadersAndNames",
     "[units]\nline=/dev/a\n[unit a b]\n[unit "
     "abcdefghijabcdefghijabcdefghijabc]\n[unit x_y]\n"
     "[unit ok]\nline=/dev/ok\n[unit ok]\nline=/dev/again\n",
     Scope::User,
     {"ok=/dev/ok"},
     {"f.conf:1: \"[units]\" is not [service] or [unit NAME]",
      "f.conf:3: \"[unit a b]\" is not [service] or [unit NAME]",
      "f.conf:4: the unit name \"abcdefghijabcdefghijabcdefghijabc\" is not 1 to 32 letters, "
      "digits and -",
      "f.conf:5: the unit name \"x_y\" is not 1 to 32 letters, digits and -",
      "f.conf:8: unit ok is named twice (first on line 6)"}},
    {"LinesOutsideSectionsAndUnknownSettings",
     "line=/dev/a\n[service]\ncolour=blue\nnot a setting\n[unit a]\nline=/dev/a\nspeed=9600\n",
     Scope::User,
     {},
     {"f.conf:1: line stands outside [service] and [unit NAME]",
      "f.conf:3: unknown setting \"colour\"", "f.conf:4: \"not a setting\" is not name=value",
      "f.conf:7: unknown setting \"speed\""}},
    {"BadServiceNumbers",
     "[service]\nmax-clients=0\ntcp-port=65536\n[unit a]\nline=/dev/a\n",
     Scope::User,
     {"a=/dev/a"},
     {"f.conf:2: \"0\" is not a whole number from 1 to 1000",
      "f.conf:3: \"65536\" is not a whole number from 0 to 65535"}},
};

// The case name becomes the test name, so each name must be unique and made of letters, digits or
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigFiles, ::testing::ValuesIn(configCases),
                         [](const auto& info) { return std::string(info.param.name); });

// writers is split at commas with spaces trimmed around each entry, and the trailing "# ..."
// comment is dropped; a tcp-port of 0 is accepted, unlike the 65536 in BadServiceNumbers.
TEST(ServiceSettings, AreReadAndDefaultByScope) {
    const ServiceConfig config = ServiceConfig::parse(
        QStringLiteral("f.conf"),
        "[service]\nwriters = alice, @video ,bob  # and no one else\naudit-log = /var/log/a.log\n"
        "max-clients = 3\ntcp-port = 0\n",
        Scope::User);
    EXPECT_EQ(config.writers, QStringList({"alice", "@video", "bob"}));
    EXPECT_EQ(config.auditLog, QStringLiteral("/var/log/a.log"));
    EXPECT_EQ(config.maxClients, 3);
    EXPECT_EQ(config.tcpPort, 0);
    EXPECT_TRUE(config.problems.isEmpty()) << config.problems.join('\n').toStdString();

    // Empty text yields only defaults, and the default TCP port differs by scope: 7413 for a user
    // and 7412 for the system.
    const ServiceConfig user = ServiceConfig::parse(QStringLiteral("f"), "", Scope::User);
    const ServiceConfig system = ServiceConfig::parse(QStringLiteral("f"), "", Scope::System);
    EXPECT_EQ(user.tcpPort, 7413);
    EXPECT_EQ(system.tcpPort, 7412);
    EXPECT_EQ(user.maxClients, 16);
    EXPECT_TRUE(user.writers.isEmpty());
}

// A file that cannot be read gives exactly one problem, prefixed with the path but no line number,
// and no units.
TEST(ServiceSettings, AMissingFileIsReportedWithItsName) {
    const ServiceConfig config =
        ServiceConfig::read(QStringLiteral("/nonexistent/orbexd.conf"), Scope::User);
    ASSERT_EQ(config.problems.size(), 1);
    EXPECT_TRUE(config.problems.first().startsWith(QStringLiteral("/nonexistent/orbexd.conf: ")));
    EXPECT_TRUE(config.units.isEmpty());
}

TEST(ServiceCommandLine, ChoosesScopeFileAndAction) {
    // XDG_CONFIG_HOME is saved here and put back at the end; only EXPECTs lie in between, so a
    // failing check does not skip the restore.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/home/u/.cfg");
    const ServiceOptions user = ServiceOptions::read({});
    EXPECT_EQ(user.action, ServiceOptions::Action::Run);
    EXPECT_EQ(user.configFile, QStringLiteral("/home/u/.cfg/orbexd/orbexd.conf"));
    // Options combine in one call: --check picks the action and --system switches the config file
    // to the fixed /etc path.
    const ServiceOptions system = ServiceOptions::read({"--check", "--system"});
    EXPECT_EQ(system.action, ServiceOptions::Action::Check);
    EXPECT_EQ(system.configFile, QStringLiteral("/etc/orbexd/orbexd.conf"));
    EXPECT_EQ(ServiceOptions::read({"--config", "x.conf"}).configFile, QStringLiteral("x.conf"));
    EXPECT_EQ(ServiceOptions::read({"--version"}).action, ServiceOptions::Action::Version);
    EXPECT_EQ(ServiceOptions::read({"--help"}).action, ServiceOptions::Action::Help);
    // --config with no file after it is a usage error, the same outcome as an unknown option.
    EXPECT_EQ(ServiceOptions::read({"--config"}).action, ServiceOptions::Action::Usage);
    EXPECT_EQ(ServiceOptions::read({"--frob"}).action, ServiceOptions::Action::Usage);

    // socketPath() reads ORBEXD_SOCKET when it is called, so the same `system` object answers
    // differently before and after the variable is unset.
    qputenv("ORBEXD_SOCKET", "/tmp/x.sock");
    EXPECT_EQ(system.socketPath(), QStringLiteral("/tmp/x.sock"));
    qunsetenv("ORBEXD_SOCKET");
    EXPECT_EQ(system.socketPath(), QStringLiteral("/run/orbexd/orbexd.sock"));
    // For a user only the tail of the socket path is checked; the directory in front of it is not
    // pinned down here.
    EXPECT_TRUE(user.socketPath().endsWith(QStringLiteral("/orbexd/orbexd.sock")));
    qputenv("XDG_CONFIG_HOME", configHome);
}

} // namespace
