// SPDX-License-Identifier: GPL-3.0-or-later
// The network stream against scripted local servers, in-process: writes that
// take what fits, a server that reads nothing, receives that hold only Telnet
// commands, and the bounds that end a misbehaving server's connection.
#include "Loopback.h"
#include "NetworkStream.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using net::NetworkStream;

constexpr char Iac = char(255), Do = char(253), Wont = char(252), Sb = char(250), Se = char(240),
               ComPort = char(44);

std::string sb(std::initializer_list<int> payload) {
    std::string s{Iac, Sb, ComPort};
    for (const int v : payload)
        s += char(v);
    return s + std::string{Iac, Se};
}

// DO COM-PORT and the answers to 9600 8N1 without flow control.
const std::string AgreeAt9600 = std::string{Iac, Do, ComPort} + sb({101, 0, 0, 0x25, 0x80}) +
                                sb({102, 8}) + sb({103, 1}) + sb({104, 1}) + sb({105, 1});

// A listening socket on 127.0.0.1 whose accepted client reads only when asked.
class Server {
public:
    Server() {
        // Small buffers, so that a server that reads nothing stops the client soon.
        m_listen = bindLoopback(m_port, 1, 4096);
    }
    ~Server() {
        if (m_script.joinable())
            m_script.join();
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listen);
    }
    // Accepts on a thread of its own and sends `opening`, while the stream connects.
    void acceptAndSend(std::string opening) {
        m_script = std::thread([this, opening = std::move(opening)] {
            m_client = ::accept(m_listen, nullptr, nullptr);
            sendAll(opening);
        });
    }
    void join() { m_script.join(); }
    void close() {
        ::close(m_client);
        m_client = -1;
    }
    net::Endpoint endpoint(net::Scheme scheme) const {
        return {scheme, "127.0.0.1", std::to_string(m_port)};
    }
    void sendAll(const std::string& bytes) const {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(m_client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return; // the client ended the connection
            at += std::size_t(n);
        }
    }
    // Sends what the socket takes now, without waiting.
    std::size_t sendSome(const std::string& bytes) const {
        const ssize_t n = ::send(m_client, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        return n > 0 ? std::size_t(n) : 0;
    }
    std::string receive(std::size_t count) const {
        std::string got;
        char buffer[4096];
        while (got.size() < count) {
            pollfd p{m_client, POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1)
                break;
            const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, std::size_t(n));
        }
        return got;
    }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
    std::thread m_script;
};

struct Wake {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Wake() { ::close(fd); }
};

constexpr std::chrono::seconds Limit{5};

// Reads what waits (after a poll), as the port's worker does.
ssize_t readReady(NetworkStream& stream, std::string& data) {
    pollfd p{stream.fd(), POLLIN, 0};
    if (!stream.hasInput() && ::poll(&p, 1, 10000) != 1)
        return -1;
    char buffer[8192];
    const ssize_t n = stream.read(buffer, sizeof buffer);
    if (n > 0)
        data.append(buffer, std::size_t(n));
    return n;
}

// A connected RFC 2217 stream whose server agreed to 9600 8N1.
void connectAgreed(Server& server, NetworkStream& stream, const Wake& wake) {
    server.acceptAndSend(AgreeAt9600);
    ASSERT_TRUE(stream.establish(wake.fd, Limit)) << stream.problem().detail;
    server.join();
}

TEST(NetworkStream, WritesTakeWhatFitsAndAServerThatReadsNothingStopsThemInOrder) {
    Server server;
    server.acceptAndSend({});
    Wake wake;
    NetworkStream stream(server.endpoint(net::Scheme::Tcp));
    ASSERT_TRUE(stream.establish(wake.fd, Limit));
    server.join();

    std::string all;
    for (int i = 0; all.size() < 1024 * NetworkStream::WriteChunk; ++i)
        all += char(i * 7);
    std::size_t taken = 0;
    for (;;) {
        const ssize_t n = stream.write(all.data() + taken, all.size() - taken);
        if (n < 0) {
            ASSERT_EQ(errno, EAGAIN);
            break;
        }
        EXPECT_LE(std::size_t(n), NetworkStream::WriteChunk);
        taken += std::size_t(n);
        ASSERT_LT(taken, all.size()) << "the kernel took everything: no short write seen";
    }
    EXPECT_TRUE(stream.outputPending());
    // Once the server reads, the rest goes out, in order.
    std::string got;
    while (taken < all.size() || stream.outputPending()) {
        got += server.receive(1);
        ASSERT_TRUE(stream.flushOutput());
        if (const ssize_t n = stream.write(all.data() + taken, all.size() - taken); n > 0)
            taken += std::size_t(n);
    }
    got += server.receive(all.size() - got.size());
    EXPECT_EQ(got, all);
}

TEST(NetworkStream, AReceiveOfOnlyTelnetCommandsGivesNoDataAndIsAnswered) {
    Server server;
    Wake wake;
    NetworkStream stream(server.endpoint(net::Scheme::Rfc2217));
    connectAgreed(server, stream, wake);
    server.receive(1);                   // the client's opening requests
    server.sendAll({Iac, Do, char(24)}); // terminal type: refused
    std::string data;
    EXPECT_EQ(readReady(stream, data), 0);
    EXPECT_EQ(data, "");
    const std::string answer = server.receive(3);
    EXPECT_NE(answer.find(std::string{Iac, Wont, char(24)}), std::string::npos);
    server.sendAll("?\r\n");
    EXPECT_GT(readReady(stream, data), 0);
    EXPECT_EQ(data, "?\r\n");
    EXPECT_EQ(stream.endProblem().failure, net::Failure::Closed); // nothing broke a bound
}

// A raw server that refuses a second client says why and closes before the
// client read anything; the client's writes then fail (EPIPE), and the words
// are still its reason. Other closing words stay a plain close.
TEST(NetworkStream, TheServersLastWordsAreHeardAfterAWriteFailed) {
    const struct Case {
        std::string words;
        net::Failure failure;
    } cases[] = {
        {"Port already in use\r\n", net::Failure::InUse},
        {"PORT IN USE", net::Failure::InUse},
        {"Goodbye\r\n", net::Failure::Closed},
    };
    for (const Case& test : cases) {
        Server server;
        Wake wake;
        NetworkStream stream(server.endpoint(net::Scheme::Tcp));
        server.acceptAndSend(test.words);
        ASSERT_TRUE(stream.establish(wake.fd, Limit));
        server.join();
        server.close();
        ssize_t written = 0;
        for (int i = 0; i < 100 && written >= 0; ++i) {
            written = stream.write("?\r\n", 3);
            if (written >= 0)
                ::poll(nullptr, 0, 10); // the close's answer to our bytes on its way back
        }
        ASSERT_LT(written, 0) << "writes never failed";
        const net::Problem problem = stream.endProblem();
        EXPECT_EQ(problem.failure, test.failure) << test.words;
        EXPECT_EQ(problem.detail, test.words);
    }
}

// What a hostile server sends after the COM port option was agreed, and the bound it passes.
TEST(NetworkStream, AServerPassingABoundLosesTheConnectionWithTheReason) {
    const struct Case {
        const char* what;
        std::string flood; // repeated while the client reads and the server reads nothing
        const char* reason;
    } cases[] = {
        {"DO flood", std::string{Iac, Do, char(24)}, "Telnet requests without reading"},
        {"IAC SB without SE", std::string{Iac, Sb, ComPort} + std::string(4000, 'x'),
         "subnegotiation longer than 1024"},
    };
    for (const Case& test : cases) {
        Server server;
        Wake wake;
        NetworkStream stream(server.endpoint(net::Scheme::Rfc2217));
        connectAgreed(server, stream, wake);
        server.sendAll("ok");
        std::string data;
        std::string flood;
        while (flood.size() < 64 * 1024)
            flood += test.flood;
        // Both sides in turn on this thread; each step is bounded by the socket buffers.
        for (int step = 0; step < 20000 && stream.endProblem().failure != net::Failure::Misbehaved;
             ++step) {
            server.sendSome(flood);
            readReady(stream, data);
        }
        const net::Problem problem = stream.endProblem();
        EXPECT_EQ(problem.failure, net::Failure::Misbehaved) << test.what;
        EXPECT_NE(problem.detail.find(test.reason), std::string::npos) << problem.detail;
        EXPECT_EQ(data.substr(0, 2), "ok") << test.what;
        EXPECT_EQ(data.find_first_not_of('x', 2), std::string::npos) << test.what;
        // The worker's poll now sees the end, as for a server that closed.
        pollfd p{stream.fd(), POLLIN | POLLRDHUP, 0};
        EXPECT_EQ(::poll(&p, 1, 10000), 1);
        EXPECT_TRUE(p.revents & (POLLHUP | POLLRDHUP)) << test.what;
    }
}

TEST(NetworkStream, DataWithoutAnAnswerToTheComPortOptionEndsTheNegotiationEarly) {
    Server server;
    server.acceptAndSend(std::string(NetworkStream::NegotiationDataLimit + 4096, 'x'));
    Wake wake;
    NetworkStream stream(server.endpoint(net::Scheme::Rfc2217));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(stream.establish(wake.fd, Limit));
    EXPECT_LT(std::chrono::steady_clock::now() - started, Limit); // not the time-out
    server.join();
    EXPECT_EQ(stream.problem().failure, net::Failure::Misbehaved);
    EXPECT_NE(stream.problem().detail.find("data bytes before answering the COM port control"),
              std::string::npos)
        << stream.problem().detail;
}

// The distinct addresses a name has for TCP, in the resolver's order.
std::vector<sockaddr_storage> addressesOf(const char* name) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<sockaddr_storage> addresses;
    if (::getaddrinfo(name, "0", &hints, &found) != 0)
        return addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        sockaddr_storage address{};
        std::memcpy(&address, a->ai_addr, a->ai_addrlen);
        if (std::none_of(addresses.begin(), addresses.end(), [&](const sockaddr_storage& s) {
                return std::memcmp(&s, &address, sizeof address) == 0;
            }))
            addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

void setPort(sockaddr_storage& address, int port) {
    if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(std::uint16_t(port));
    else
        reinterpret_cast<sockaddr_in&>(address).sin_port = htons(std::uint16_t(port));
}

// A socket bound to the address (port 0: a free one), listening or not; the
// port in `port`.
int bindTo(sockaddr_storage address, int& port, bool listening) {
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setPort(address, port);
    socklen_t size = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        (listening && ::listen(fd, 1) != 0)) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                               : reinterpret_cast<sockaddr_in&>(address).sin_port);
    return fd;
}

// "localhost" as most systems give it (::1 and 127.0.0.1): the first address
// refuses (bound, not listening), the last one listens on the same port.
TEST(NetworkStream, ANameWithSeveralAddressesGetsThroughOnTheOneThatListens) {
    const std::vector<sockaddr_storage> addresses = addressesOf("localhost");
    if (addresses.size() < 2)
        GTEST_SKIP() << "localhost has " << addresses.size()
                     << " address here (see /etc/hosts): the test needs a name with several";
    int port = 0;
    const int refusing = bindTo(addresses.front(), port, false);
    ASSERT_GE(refusing, 0);
    const int listening = bindTo(addresses.back(), port, true);
    ASSERT_GE(listening, 0) << "port " << port << " is taken on the last address";

    NetworkStream stream({net::Scheme::Tcp, "localhost", std::to_string(port)});
    const Wake wake;
    EXPECT_TRUE(stream.establish(wake.fd, Limit)) << stream.problem().detail;
    pollfd p{listening, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 10000), 1) << "the listening address was not reached";
    ::close(listening);
    ::close(refusing);
}

} // namespace
