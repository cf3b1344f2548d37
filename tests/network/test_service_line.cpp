// SPDX-License-Identifier: GPL-3.0-or-later
// orbexd: port names, a unit shared by the orbexd service, against a scripted
// service of the test's own.
#include "ComPort.h"
#include "Orbex_d.h"
#include "PortKeeper.h"
#include "ScriptedService.h"
#include "ServiceLine.h"
#include "ServiceName.h"
#include "ServiceReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets an environment variable for the life of the object.
class EnvironmentValue {
public:
    // Takes the old value and whether the variable was set at all before replacing it; both are
    // read in the initialiser list, so they always see the value from before qputenv.
    EnvironmentValue(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    // A variable that was set, even to an empty value, gets its old value back; one that was unset
    // is removed again. Objects made inside a block, like the inner ORBEXD_SOCKET in the
    // socket-path test, are undone at the block's end, before the outer ones.
    ~EnvironmentValue() {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must live as long as the object; every use here passes
    // a string literal.
    const char* m_name;
    QByteArray m_old;
    bool m_wasSet;
};

// A scripted service on a socket named by ORBEXD_SOCKET.
struct ServiceAtSocket {
    // Members are built in the order written: the directory before the path inside it, and the
    // variable before the service, so ORBEXD_SOCKET names the socket before anything listens
    // there. They are torn down in reverse: service, then variable, then directory.
    QTemporaryDir dir;
    QString path = dir.filePath("orbexd.sock");
    EnvironmentValue named{"ORBEXD_SOCKET", QFile::encodeName(path)};
    ScriptedService service{path};
};

// A port on a service line, its device bytes and the service's words as the port told them.
struct ServicePort {
    // The three callbacks capture this, so they write into this very object's lists.
    TComPort port;
    QByteArray received;
    QStringList unitStates;
    QStringList refusals;

    explicit ServicePort(const QString& name) {
        port.setPort(name);
        port.setReceiveMode(rmRAW);
        port.ReceiveCallBack = [this](const QByteArray& data) { received += data; };
        // One entry for each report of the unit's state, taken from unitProblem() at that moment;
        // a unit that is fine adds an empty entry. The list's size therefore counts reports, not
        // only problems.
        port.OnUnitState = [this](QObject*) { unitStates << port.unitProblem(); };
        port.OnWriteRefused = [this](QObject*) { refusals << port.writeRefusal(); };
    }
};

} // namespace

// Each case pairs a name with the address it should parse to, or none when refused, and the fault
// the parser must report.
TEST(ServiceNames, ParsesTheThreeFormsAndRefusesTheRest) {
    const struct {
        const char* name;
        std::optional<net::ServiceAddress> address; // empty: refused
        net::ServiceNameFault fault;
    } cases[] = {
        {"orbexd:rack-3", net::ServiceAddress{"rack-3", false, {}}, net::ServiceNameFault::None},
        {" ORBEXD:Rack3?monitor ", net::ServiceAddress{"Rack3", true, {}},
         net::ServiceNameFault::None},
        {"orbexd://127.0.0.1:7413/rack-3",
         net::ServiceAddress{"rack-3", true, net::Endpoint{net::Scheme::Tcp, "127.0.0.1", "7413"}},
         net::ServiceNameFault::None},
        {"orbexd://[::1]:7412/a",
         net::ServiceAddress{"a", true, net::Endpoint{net::Scheme::Tcp, "::1", "7412"}},
         net::ServiceNameFault::None},
        {"orbexd://localhost:7412/u-1?monitor",
         net::ServiceAddress{"u-1", true, net::Endpoint{net::Scheme::Tcp, "localhost", "7412"}},
         net::ServiceNameFault::None},
        {"orbexd:", std::nullopt, net::ServiceNameFault::Malformed},
        {"orbexd:rack_3", std::nullopt, net::ServiceNameFault::Malformed},
        {"orbexd:rack-3?writer", std::nullopt, net::ServiceNameFault::Malformed},
        {"orbexd:abcdefghijklmnopqrstuvwxyz0123456", std::nullopt,
         net::ServiceNameFault::Malformed},
        {"orbexd://127.0.0.1/rack-3", std::nullopt, net::ServiceNameFault::Malformed},
        {"orbexd://127.0.0.1:7412/", std::nullopt, net::ServiceNameFault::Malformed},
        {"orbexd://127.0.0.1:70000/rack-3", std::nullopt, net::ServiceNameFault::Malformed},
        {"orbexd://10.0.0.5:7412/rack-3", std::nullopt, net::ServiceNameFault::RemoteHost},
        {"orbexd://studio-pc:7412/rack-3", std::nullopt, net::ServiceNameFault::RemoteHost},
        {"orbexd://127.0.0.2:7412/rack-3", std::nullopt, net::ServiceNameFault::RemoteHost},
    };
    for (const auto& test : cases) {
        // Starts at Malformed so that the cases expecting None pass only if parseServiceName
        // writes None itself on success.
        net::ServiceNameFault fault = net::ServiceNameFault::Malformed;
        const auto address = net::parseServiceName(test.name, &fault);
        EXPECT_EQ(fault, test.fault) << test.name;
        ASSERT_EQ(address.has_value(), test.address.has_value()) << test.name;
        // Refused names count as service names too: "orbexd:rack_3" is one, yet malformed. Only
        // whether it parses depends on the rest of the name.
        EXPECT_TRUE(net::isServiceName(test.name));
        // The port name checks of the window, the map and orbexctl agree.
        EXPECT_TRUE(NetworkLine::isNetworkName(test.name)) << test.name;
        // A problem text exists exactly when the parse fails, so remote hosts get one as well as
        // malformed names.
        EXPECT_EQ(NetworkLine::nameProblem(test.name).isEmpty(), address.has_value()) << test.name;
        if (!address)
            continue;
        EXPECT_EQ(address->unit, test.address->unit) << test.name;
        EXPECT_EQ(address->monitor, test.address->monitor) << test.name;
        ASSERT_EQ(address->tcp.has_value(), test.address->tcp.has_value()) << test.name;
        if (address->tcp) {
            EXPECT_EQ(address->tcp->hostPort(), test.address->tcp->hostPort()) << test.name;
        }
    }
    // The texts guide the user: a remote host is pointed to an ssh -L tunnel, and a bad name is
    // shown the accepted form.
    EXPECT_TRUE(ServiceLine::nameProblem("orbexd://10.0.0.5:7412/rack-3").contains("ssh -L"));
    EXPECT_TRUE(ServiceLine::nameProblem("orbexd:rack_3").contains("orbexd:UNIT?monitor"));
    EXPECT_FALSE(net::isServiceName("/dev/orbexd:1"));
    EXPECT_EQ(NetworkLine::description("orbexd:rack-3"), "rack-3 (orbexd)");
    EXPECT_EQ(NetworkLine::description("orbexd:rack-3?monitor"), "rack-3 (orbexd, monitor)");
}

// Order of choice: a named ORBEXD_SOCKET wins, then the socket under XDG_RUNTIME_DIR, but only
// once something listens there, then the system path.
TEST(ServiceNames, TheSocketIsTheNamedOneThenTheUsersWhenThereThenTheSystems) {
    QTemporaryDir runtime;
    const EnvironmentValue xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        const EnvironmentValue named("ORBEXD_SOCKET", "/tmp/elsewhere.sock");
        EXPECT_EQ(net::serviceSocketPath(), "/tmp/elsewhere.sock");
    }
    // Set to empty rather than removed: an empty value counts as not named, so the system path
    // follows while the runtime directory has no socket yet.
    const EnvironmentValue unnamed("ORBEXD_SOCKET", "");
    EXPECT_EQ(net::serviceSocketPath(), "/run/orbexd/orbexd.sock");
    ASSERT_TRUE(QDir(runtime.path()).mkdir("orbexd"));
    const QString users = runtime.filePath("orbexd/orbexd.sock");
    ScriptedService usersService(users);
    EXPECT_EQ(net::serviceSocketPath(), users.toStdString());
}

// Only a line starting with '!' is the service's. "HP1!x" keeps its '!' in the middle and stays
// device data, and words lose the '!' and the CRLF.
TEST(ServiceReader, TakesOutTheServicesLinesHoweverTheBytesAreCut) {
    const std::string stream =
        "!STATE connected\r\nDEV64\r\nHP1!x\r\n!RO\r\nVP2\r\n!STATE cannot-open "
        "Permission denied\r\n";
    const std::string device = "DEV64\r\nHP1!x\r\nVP2\r\n";
    const std::vector<std::string> words = {"STATE connected", "RO",
                                            "STATE cannot-open Permission denied"};
    // Every cut from 0 to the full size is tried, including an empty first or second chunk, so a
    // line split between two take() calls must be carried over whole.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        net::ServiceReader reader;
        std::string gotDevice;
        std::vector<std::string> gotWords;
        reader.take(stream.data(), cut, gotDevice, gotWords);
        reader.take(stream.data() + cut, stream.size() - cut, gotDevice, gotWords);
        EXPECT_EQ(gotDevice, device) << cut;
        EXPECT_EQ(gotWords, words) << cut;
    }
    // A flood without a line end keeps a bounded word.
    net::ServiceReader reader;
    std::string device2;
    std::vector<std::string> flood;
    // 100000 characters after '!' before any line end: the word is cut to WordLimit and none of
    // the surplus spills into the device bytes.
    const std::string big = "!" + std::string(100000, 'x') + "\n";
    reader.take(big.data(), big.size(), device2, flood);
    ASSERT_EQ(flood.size(), 1u);
    EXPECT_EQ(flood[0].size(), net::ServiceReader::WordLimit);
    EXPECT_TRUE(device2.empty());
}

// The hello, then the device's bytes both ways; the service's own lines never
// reach the driver, they reach the port's owner as words.
TEST(ServiceLine, AfterTheHelloTheDevicesBytesPassAndTheServicesLinesBecomeWords) {
    // Built before the port, so ORBEXD_SOCKET already names this socket when the port opens.
    ServiceAtSocket at;
    ServicePort p("orbexd:rack-3");
    p.port.Open();
    // Open does not finish the connection: the line is ready only after the service answers the
    // hello with OK.
    EXPECT_TRUE(p.port.connecting());
    ASSERT_TRUE(at.service.accept());
    EXPECT_EQ(at.service.hello(), "UNIT rack-3\r\n");
    at.service.send("OK\r\n!STATE absent\r\n");
    ASSERT_TRUE(waitFor([&] { return p.port.lineReady(); }));
    ASSERT_TRUE(waitFor([&] { return !p.unitStates.isEmpty(); }));
    EXPECT_TRUE(p.port.unitProblem().contains("waits for unit rack-3: its port is not there"));

    at.service.send("!STATE connected\r\nDEV64\r\n");
    // 7 is the size of "DEV64\r\n"; the "!STATE connected" line before it never reaches received.
    ASSERT_TRUE(waitFor([&] { return p.received.size() >= 7; }));
    EXPECT_EQ(p.port.unitProblem(), QString());
    p.port.Send("129h");
    EXPECT_EQ(at.service.receive(4), "129h");

    // The unit is lost: said once, and the device's lines after it still pass.
    at.service.send(
        "!STATE lost\r\n!STATE lost\r\nHP129\r\n!STATE cannot-open Permission denied\r\n");
    // Four reports: absent, connected, one for the two repeated "lost" lines, and cannot-open.
    // That is why index 2 is the loss and index 3 the open failure.
    ASSERT_TRUE(waitFor([&] { return p.unitStates.size() == 4; }));
    // HP129, sent after the loss, still reaches the driver's bytes.
    EXPECT_EQ(p.received, "DEV64\r\nHP129\r\n");
    EXPECT_TRUE(p.unitStates[2].contains("lost unit rack-3: its device stopped answering"))
        << qPrintable(p.unitStates[2]);
    EXPECT_TRUE(p.unitStates[3].endsWith("cannot open the port of unit rack-3: Permission denied"))
        << qPrintable(p.unitStates[3]);

    // "!RO" becomes a write refusal and adds nothing to the device bytes, as the next checks show.
    at.service.send("!RO\r\n");
    ASSERT_TRUE(waitFor([&] { return !p.refusals.isEmpty(); }));
    EXPECT_TRUE(p.refusals[0].contains("refused the write")) << qPrintable(p.refusals[0]);
    EXPECT_TRUE(p.refusals[0].contains("nothing reached the unit"));
    EXPECT_EQ(p.received, "DEV64\r\nHP129\r\n");
    // Line settings are the service's: setting them does nothing and fails nothing.
    EXPECT_TRUE(p.port.Opened());
}

// What refuses or misses the line is a port that cannot be opened, with the
// service's reason.
TEST(ServiceLine, ARefusedHelloOrAMissingServiceCannotBeOpened) {
    const struct {
        const char* answer; // empty: no service at the socket
        const char* reason;
        const char* hint;
        bool inUse;
    } cases[] = {
        {"!ERR no such unit\r\n", "The orbexd service refused unit rack-3: no such unit",
         "[unit NAME]", false},
        {"!ERR too many clients\r\n", "The orbexd service refused unit rack-3: too many clients",
         "max-clients", true},
        {"HELLO\r\n", "misbehaved: it sent an answer to the hello other than OK or !ERR",
         "connects again by itself", false},
        {"", "No orbexd service at", "systemctl --user start orbexd", false},
    };
    for (const auto& test : cases) {
        QTemporaryDir dir;
        const QString socket = dir.filePath("orbexd.sock");
        const EnvironmentValue named("ORBEXD_SOCKET", QFile::encodeName(socket));
        std::optional<ScriptedService> service;
        // A service listens only when the answer is not empty, so the last case leaves the socket
        // path with nothing behind it.
        if (*test.answer)
            service.emplace(socket);
        TComPort port;
        PortKeeper keeper(port);
        EXPECT_TRUE(keeper.choose("orbexd:rack-3"));
        if (service) {
            ASSERT_TRUE(service->accept());
            service->hello();
            service->send(test.answer);
            // Closing after the answer ends the line in every case, which is what the wait for
            // lineGone relies on.
            service->closeClient();
        }
        ASSERT_TRUE(waitFor([&] { return port.lineGone(); }, 10000)) << test.answer;
        // The keeper's problem is three parts split by '\r': the "cannot open" header, the
        // service's reason and a hint.
        const QStringList lines = keeper.problem().split('\r');
        ASSERT_EQ(lines.size(), 3) << qPrintable(keeper.problem());
        EXPECT_EQ(lines[0], "TCOMPORT : cannot open orbexd:rack-3");
        EXPECT_TRUE(lines[1].contains(test.reason)) << qPrintable(lines[1]);
        EXPECT_TRUE(lines[2].contains(test.hint)) << qPrintable(lines[2]);
        // Only "too many clients" marks the port as in use at the server.
        EXPECT_EQ(keeper.inUseAtServer(), test.inUse) << test.answer;
        // After a refusal the keeper is Waiting, not given up, matching the hint that it connects
        // again by itself.
        EXPECT_EQ(keeper.state(), PortKeeper::State::Waiting);
    }
}

// The TCP form hellos as a monitor even without "?monitor", just as the parse table gives it
// monitor true.
TEST(ServiceLine, AMonitorAndTheTcpFaceSayHelloAsAMonitor) {
    ServiceAtSocket at;
    ScriptedService tcp;
    const struct {
        QString name;
        // A reference to services that outlive the loop: at.service and tcp.
        ScriptedService& service;
    } cases[] = {
        {"orbexd:rack-3?monitor", at.service},
        {QStringLiteral("orbexd://127.0.0.1:%1/rack-3").arg(tcp.port()), tcp},
    };
    for (const auto& test : cases) {
        ServicePort p(test.name);
        p.port.Open();
        ASSERT_TRUE(test.service.accept()) << qPrintable(test.name);
        EXPECT_EQ(test.service.hello(), "UNIT rack-3 monitor\r\n") << qPrintable(test.name);
        test.service.send("OK\r\n!STATE connected\r\nDEV64\r\n");
        ASSERT_TRUE(waitFor([&] { return p.received == "DEV64\r\n"; })) << qPrintable(test.name);
        EXPECT_TRUE(p.port.lineReady());
        EXPECT_EQ(p.port.unitProblem(), QString());
    }
}

// A service that goes away is a line that went away: the driver says why and
// connects again by itself, saying hello anew.
TEST(ServiceLine, TheDriverConnectsAgainWhenTheServiceComesBack) {
    ServiceAtSocket at;
    TOrbex driver(nullptr, std::chrono::milliseconds(200));
    QStringList refused;
    QObject::connect(&driver, &TOrbex::writeRefused, [&](const QString& m) { refused << m; });
    driver.setPortName("orbexd:rack-3");
    ASSERT_TRUE(at.service.accept());
    at.service.hello();
    at.service.send("OK\r\n!STATE connected\r\n");
    EXPECT_EQ(at.service.receive(1), "?"); // the driver asks for the type at once
    at.service.send("DEV64\r\n");
    ASSERT_TRUE(waitFor([&] { return driver.deviceType() == 64; }));
    EXPECT_EQ(at.service.receive(1), "#");

    // The service says the unit is lost: the device is forgotten at once.
    at.service.send("!STATE lost\r\n");
    // A lost unit forgets the device at once while the line itself stays Open.
    ASSERT_TRUE(waitFor([&] { return driver.deviceType() == 0; }));
    EXPECT_TRUE(driver.portKeeper().unitProblem().contains("lost unit rack-3"));
    EXPECT_TRUE(driver.portKeeper().stateText().contains("lost unit rack-3"));
    EXPECT_EQ(driver.portKeeper().state(), PortKeeper::State::Open);

    // A write is pending when "!RO" arrives, and the driver passes the refusal on through
    // writeRefused.
    driver.set_hPos(10);
    at.service.send("!RO\r\n");
    ASSERT_TRUE(waitFor([&] { return !refused.isEmpty(); }));

    // Closing the client is a line that went away: Waiting, a "closed the connection" problem, and
    // no unit problem left over.
    at.service.closeClient();
    ASSERT_TRUE(waitFor([&] { return driver.portKeeper().state() == PortKeeper::State::Waiting; }))
        << qPrintable(driver.portKeeper().stateText());
    EXPECT_TRUE(driver.portKeeper().problem().contains("closed the connection"))
        << qPrintable(driver.portKeeper().problem());
    EXPECT_EQ(driver.portKeeper().unitProblem(), QString());
    ASSERT_TRUE(at.service.accept());
    // The new connection says the same plain hello as the first.
    EXPECT_EQ(at.service.hello(), "UNIT rack-3\r\n");
    at.service.send("OK\r\n!STATE connected\r\n");
    ASSERT_TRUE(waitFor([&] { return driver.portKeeper().state() == PortKeeper::State::Open; }));
}
