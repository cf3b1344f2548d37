// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// Who is at the other end of a Unix socket (SO_PEERCRED), and whether that
// one may write: the service's own user, root, and the writers the
// configuration names (users, and groups written "@group").
struct Peer {
    uid_t uid = 0;
    QString userName; // the uid in digits when it has no name

    // "uid:NAME", as the audit names the client.
    QString clientName() const;
    bool mayWrite(const QStringList& writers) const;

    static std::optional<Peer> ofSocket(int fd);
};
