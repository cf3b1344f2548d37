// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A fresh folder for a test, removed with everything in it at the end.
class TempFolder {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Writes the bytes to the named file in the folder, replacing it; the
    // file's path, or an empty text when it could not be written.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return {};
        return path;
    }

private:
    QTemporaryDir m_dir;
};

// A fresh folder that is the current one while it lives: the programs keep
// their settings files in the current folder.
class WorkFolder : public TempFolder {
public:
    WorkFolder() : m_previous(QDir::currentPath()) {
        if (isValid())
            QDir::setCurrent(path());
    }
    ~WorkFolder() { QDir::setCurrent(m_previous); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

private:
    QString m_previous;
};
