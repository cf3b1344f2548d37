// SPDX-License-Identifier: GPL-3.0-or-later
#include "PeerRole.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The groups of the user, the primary one included.
std::vector<gid_t> groupsOf(const QString& user, gid_t primary) {
    // getgrouplist fills at most `count` ids; when the buffer is too small it returns -1 and sets
    // `count` to the number needed, so one resize to that count and a second call get them all.
    int count = 32;
    std::vector<gid_t> groups(32);
    const QByteArray name = user.toLocal8Bit();
    if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0) {
        groups.resize(std::size_t(count));
        if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0)
            return {primary};
    }
    // Shrinks the buffer to the ids actually written, for example 3 of the 32.
    groups.resize(std::size_t(count));
    return groups;
}

} // namespace

std::optional<Peer> Peer::ofSocket(int fd) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    // SO_PEERCRED gives the uid of the process at the other end of the connected Unix socket; on
    // failure there is no peer, and SocketFace drops the connection.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    Peer peer;
    peer.uid = credentials.uid;
    const struct passwd* entry = ::getpwuid(credentials.uid);
    // Without a passwd entry, uid 1234 is named "1234", so clientName() gives "1234:1234".
    peer.userName =
        entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(credentials.uid);
    return peer;
}

QString Peer::clientName() const {
    return QStringLiteral("%1:%2").arg(uid).arg(userName);
}

bool Peer::mayWrite(const QStringList& writers) const {
    // Root, the service's own effective user and a writer listed by user name pass without any
    // group lookup.
    if (uid == 0 || uid == ::geteuid() || writers.contains(userName))
        return true;
    const struct passwd* entry = ::getpwuid(uid);
    if (!entry)
        return false;
    const std::vector<gid_t> groups = groupsOf(userName, entry->pw_gid);
    for (const QString& writer : writers) {
        // Plain names were already compared above, so only "@group" entries remain; "@dialout"
        // looks up the group "dialout".
        if (!writer.startsWith(QLatin1Char('@')))
            continue;
        const struct group* group = ::getgrnam(writer.mid(1).toLocal8Bit().constData());
        if (group && std::find(groups.cbegin(), groups.cend(), group->gr_gid) != groups.cend())
            return true;
    }
    return false;
}
