// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SerialDevices.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// Which device each of com1 to com10 stands for, kept in ports.ini as
// "comN=PATH" lines, PATH preferably the device's stable by-id name, or a
// network line ("comN=rfc2217://HOST:PORT"). A device
// seen for the first time gets the lowest free number and keeps it, as a
// Windows user expects of a COM number; an "ignore=PATH" line keeps a device
// the user freed without a number. A missing file is an empty map; an
// unreadable or odd one is ignored (line by line) with a warning, never fatal.
// The file is the user's: a save rewrites only the lines whose entry
// changed and keeps every other line (comments, unknown lines) in its place;
// a line ignored for a number or path held twice is commented out once the
// line that held it first goes, so that it does not take effect.
class PortMap {
public:
    static constexpr int PortCount = 10;

    explicit PortMap(QString filePath);
    // $XDG_CONFIG_HOME/orbex-remote/ports.ini ($HOME/.config when unset).
    static QString defaultFilePath();
    // The map in the default file.
    static PortMap loadDefault();

    QString filePath() const { return m_filePath; }
    void load();
    // Written aside, then renamed into place; false (with a warning) on
    // failure, and when the file could not be read whole at load: a save
    // would lose what it holds.
    bool save() const;

    // The path of comN (1 to 10); empty when unassigned or out of range.
    QString path(int number) const;
    // The number a device holds, by either of its paths.
    std::optional<int> numberOf(const SerialDeviceInfo& device) const;
    // Gives comN to the path; the path leaves any other number it held.
    void assign(int number, const QString& path);
    void free(int number);
    // The path leaves its number and gets none from assignNewDevices until
    // it is assigned one: the user freed the device.
    void ignore(const QString& path);
    bool isIgnored(const SerialDeviceInfo& device) const;

    // Numbers for the devices seen for the first time (and not ignored):
    // ttyS0 to ttyS3 take com1 to com4 where free, the others the lowest free
    // number. True when the map changed.
    bool assignNewDevices(const QList<SerialDeviceInfo>& devices);

private:
    // A line of the file as read, and the entry it was taken for, if any.
    struct Line {
        QByteArray text;
        int number = 0;  // a comN line that holds m_paths[N - 1]
        QString ignored; // an ignore line
        // A comN line ignored because that number or path is held already:
        // kept while comShadow still holds a path (shadowPath, when given).
        int comShadow = 0;
        QString shadowPath;
    };

    std::optional<int> lowestFree() const;
    void readLine(const QByteArray& text, qsizetype index);
    QByteArray fileText() const;

    QString m_filePath;
    std::array<QString, PortCount> m_paths;
    QStringList m_ignored;
    std::array<QString, PortCount> m_loadedPaths; // as the file's lines hold them
    QList<Line> m_lines;
    bool m_endsWithNewline = true;
    bool m_readWhole = true;
};
