// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `body` as a normal user, in a forked child: root reads and writes
// every file whatever its mode, so a test of what a user may not read or
// write drops root there for good ("nobody", setresuid), after giving the
// folder and everything in it to that user. Not root already, the child keeps
// its user. The body returns what went wrong, empty when all held; so does
// asNormalUser, which also reports a child that did not end normally. Only
// for code without threads of its own: the child has none but this one.
inline std::string asNormalUser(const QString& folder, const std::function<std::string()>& body) {
    constexpr uid_t Nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        bool given = ::lchown(QFile::encodeName(folder).constData(), Nobody, Nobody) == 0;
        QDirIterator entries(folder,
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            given = ::lchown(QFile::encodeName(entries.next()).constData(), Nobody, Nobody) == 0 &&
                    given;
        if (!given)
            return "could not give the folder to nobody";
    }
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no fork";
    if (child == 0) {
        ::close(ends[0]);
        std::string result;
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
                     ::setresuid(Nobody, Nobody, Nobody) != 0))
            result = "could not become nobody";
        if (result.empty())
            result = body();
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t wrote = ::write(ends[1], result.data() + done, result.size() - done);
            if (wrote <= 0)
                break;
            done += std::size_t(wrote);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            result.append(buffer, std::size_t(got));
        else if (errno != EINTR)
            break;
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += "the child did not end normally";
    return result;
}
