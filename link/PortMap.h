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
// Windows user expects of a COM number. A missing file is an empty map; an
// unreadable or odd one is ignored (line by line) with a warning, never fatal.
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
    // Written aside, then renamed into place; false (with a warning) on failure.
    bool save() const;

    // The path of comN (1 to 10); empty when unassigned or out of range.
    QString path(int number) const;
    // The number a device holds, by either of its paths.
    std::optional<int> numberOf(const SerialDeviceInfo& device) const;
    // Gives comN to the path; the path leaves any other number it held.
    void assign(int number, const QString& path);
    void free(int number);

    // Numbers for the devices seen for the first time: ttyS0 to ttyS3 take
    // com1 to com4 where free, the others the lowest free number. True when
    // the map changed.
    bool assignNewDevices(const QList<SerialDeviceInfo>& devices);

private:
    std::optional<int> lowestFree() const;

    QString m_filePath;
    std::array<QString, PortCount> m_paths;
};
