// SPDX-License-Identifier: GPL-3.0-or-later
// The port map file: any file loads without harm into a sound map (absolute
// paths or well-formed network names, without control characters, no path held
// twice), a save without a change keeps every byte of the file, and a map saved
// and loaded back is unchanged, also after numbers were given, freed and ignored.
#include "FuzzSupport.h"
#include "NetworkLine.h"
#include "PortMap.h"

#include <QFile>
#include <fuzzer/FuzzedDataProvider.h>

using FuzzSupport::require;

namespace {

QStringList pathsOf(const PortMap& map) {
    QStringList paths;
    for (int number = 0; number <= PortMap::PortCount + 1; ++number)
        paths << map.path(number);
    return paths;
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void requireSound(const PortMap& map) {
    const QStringList paths = pathsOf(map);
    require(paths.first().isEmpty() && paths.last().isEmpty(), "only com1 to com10 hold paths");
    QStringList held;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        require(path.startsWith(u'/') ||
                    (NetworkLine::isNetworkName(path) && NetworkLine::nameProblem(path).isEmpty()),
                "paths are absolute or well-formed network names");
        require(std::none_of(path.cbegin(), path.cend(),
                             [](QChar c) { return c.category() == QChar::Other_Control; }),
                "paths hold no control characters");
        require(!held.contains(path), "no path holds two numbers");
        held << path;
    }
}

} // namespace

// The input: the file's length and bytes, then numbers to give or free.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const QByteArray file = QByteArray::fromStdString(input.ConsumeRandomLengthString(2048));
    PortMap map(FuzzSupport::scratchFile(QStringLiteral("ports.ini"), file));
    map.load();
    requireSound(map);
    require(map.save(), "the map can be saved");
    require(contentsOf(map.filePath()) == file, "a save without a change keeps every byte");

    while (input.remaining_bytes() > 0) {
        const int number = input.ConsumeIntegralInRange(-1, PortMap::PortCount + 1);
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            map.free(number);
            break;
        case 1:
            map.assign(number, QString::fromStdString(input.ConsumeRandomLengthString(64)));
            break;
        default:
            map.ignore(map.path(number));
        }
    }
    requireSound(map);

    require(map.save(), "the map can be saved");
    PortMap reloaded(map.filePath());
    reloaded.load();
    require(pathsOf(reloaded) == pathsOf(map), "a map saved and loaded back is unchanged");
    return 0;
}
