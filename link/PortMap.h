// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RewrittenFile.h"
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
// the user freed without a number. A missing file is an empty map; an odd
// line is ignored with a warning that names the file and the line, never
// fatal. The file is the user's: a save rewrites only the lines whose entry
// changed (keeping their inline comments) and keeps every other line
// (comments, unknown lines, a number or path given twice) as it was, in its
// place; a file that could not be read, or that the user may not write, is
// never written (see RewrittenFile).
class PortMap {
public:
    static constexpr int PortCount = 10;

    explicit PortMap(QString filePath);
    // $XDG_CONFIG_HOME/orbex-remote/ports.ini ($HOME/.config when unset).
    static QString defaultFilePath();
    // The map in the default file.
    static PortMap loadDefault();

    QString filePath() const { return m_file.path(); }
    void load();
    // Written aside, then renamed into place; false when nothing was written:
    // on failure (with a warning), and when load() left the file alone.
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
        int number = 0;     // a comN line that holds m_paths[N - 1]
        QByteArray comment; // its inline comment, with the blanks before it
        QString ignored;    // an ignore line
        // A comN line refused at load: heldBy is the number whose entry kept it
        // out (N itself when N was given before, else the number holding its path).
        int heldBy = 0;
        bool numberTwice = false;
    };

    std::optional<int> lowestFree() const;
    void readLine(const QByteArray& text, qsizetype index);
    QByteArray fileText() const;

    RewrittenFile m_file;
    std::array<QString, PortCount> m_paths;
    QStringList m_ignored;
    std::array<QString, PortCount> m_loadedPaths; // as the file's lines hold them
    QList<Line> m_lines;
    bool m_endsWithNewline = true;
};
