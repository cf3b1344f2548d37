// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/fsuid.h>
#include <unistd.h>

// While it lives, the directory of `file` takes no new files and `file` stays
// writable, as in a read-only working directory. Root ignores permission
// bits, so for root the file-system user of this thread becomes "nobody"
// meanwhile (which drops root's file-system privileges). locked() tells
// whether new files are really refused here.
class LockedDirectory {
public:
    explicit LockedDirectory(const QString& file) : m_directory(QFileInfo(file).absolutePath()) {
        QFile::setPermissions(file, ReadWriteAll);
        QFile::setPermissions(m_directory, ReadAndEnterAll);
        if (::geteuid() == 0) {
            ::setfsuid(Nobody);
            m_asNobody = true;
        }
        m_locked = !canCreate();
    }
    ~LockedDirectory() {
        if (m_asNobody)
            ::setfsuid(0);
        QFile::setPermissions(m_directory, ReadAndEnterAll | QFile::WriteOwner);
    }
    LockedDirectory(const LockedDirectory&) = delete;
    LockedDirectory& operator=(const LockedDirectory&) = delete;

    bool locked() const { return m_locked; }

private:
    static constexpr uid_t Nobody = 65534;
    static constexpr QFile::Permissions ReadAndEnterAll{QFile::ReadOwner | QFile::ExeOwner |
                                                        QFile::ReadGroup | QFile::ExeGroup |
                                                        QFile::ReadOther | QFile::ExeOther};
    static constexpr QFile::Permissions ReadWriteAll{QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ReadGroup | QFile::WriteGroup |
                                                     QFile::ReadOther | QFile::WriteOther};

    bool canCreate() const {
        QFile probe(QDir(m_directory).filePath(QStringLiteral(".probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.remove();
        return true;
    }

    QString m_directory;
    bool m_asNobody = false;
    bool m_locked = false;
};
