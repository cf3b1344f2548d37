// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// Climbs through parent folders until one exists, stopping at the root; example:
// /dev/serial/by-id/x with by-id gone is watched through /dev/serial, or /dev when that is gone
// too.
QString nearestFolder(const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

} // namespace

PortWatch::PortWatch(QObject* parent) : QObject(parent), m_watcher(new QFileSystemWatcher(this)) {
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &PortWatch::changed);
}

void PortWatch::follow(const QStringList& paths) {
    QStringList folders;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        folders << nearestFolder(path);
        // Empty for a path that is not a symbolic link; a by-id link's target folder is watched as
        // well, so a change at the device node is noticed.
        if (const QString target = QFileInfo(path).symLinkTarget(); !target.isEmpty())
            folders << nearestFolder(target);
    }
    folders.removeDuplicates();
    // Folders are compared with the current watches, so only new ones are added and only those no
    // longer needed are removed.
    const QStringList watched = m_watcher->directories();
    for (const QString& folder : watched)
        if (!folders.contains(folder))
            m_watcher->removePath(folder);
    for (const QString& folder : folders)
        if (!watched.contains(folder))
            m_watcher->addPath(folder);
}
