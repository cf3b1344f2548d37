// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

class QFileSystemWatcher;

// Tells when something may have changed at the given paths: a device node or
// its by-id link coming back, the port map rewritten. Watches the folder of
// each path (and of a link's target) through inotify, so nothing runs while
// nothing happens; a folder that is gone is watched through the nearest one
// that is there.
class PortWatch : public QObject {
    Q_OBJECT
public:
    explicit PortWatch(QObject* parent = nullptr);

    void follow(const QStringList& paths);

    Q_SIGNAL void changed();

private:
    QFileSystemWatcher* m_watcher;
};
