// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComPort.h"
#include "FakeSerialSystem.h"
#include "PortMap.h"
#include "SerialDevices.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

// Lets gtest print a QString in a failed expectation as its text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace {

// The kernel names of the scanned devices, kept in scan order.
QStringList names(const QList<SerialDeviceInfo>& devices) {
    QStringList list;
    for (const SerialDeviceInfo& device : devices)
        list << device.name();
    return list;
}

TEST(SerialDeviceScanner, FindsRealDevicesAndSkipsPlaceholders) {
    FakeSerialSystem system;
    const QList<SerialDeviceInfo> devices = system.scan();
    // ASSERT fixes the order the index lookups below depend on: devices[0] is ttyACM0, [1] is
    // ttyS0 and [3] is ttyUSB0.
    ASSERT_EQ(names(devices), (QStringList{"ttyACM0", "ttyS0", "ttyS2", "ttyUSB0"}));

    const SerialDeviceInfo& usb = devices[3];
    EXPECT_EQ(usb.path, system.dev() + "/ttyUSB0");
    EXPECT_EQ(usb.byIdPath, system.dev() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00");
    // stablePath prefers the by-id link when the device has one. The UART below has no by-id path
    // and falls back to its plain path.
    EXPECT_EQ(usb.stablePath(), usb.byIdPath);
    EXPECT_EQ(usb.driver, "ftdi_sio");
    EXPECT_EQ(usb.vendorId + ":" + usb.productId, "0403:6001");
    EXPECT_EQ(usb.manufacturer, "FTDI");
    EXPECT_EQ(usb.serialNumber, "A50285BI");
    // The description is the USB product string with the kernel name in parentheses. A UART
    // without USB data is called an on-board serial port instead.
    EXPECT_EQ(usb.description(), "FT232R USB UART (ttyUSB0)");

    const SerialDeviceInfo& acm = devices[0];
    EXPECT_EQ(acm.driver, "cdc_acm");
    EXPECT_EQ(acm.vendorId, "2341");
    EXPECT_EQ(acm.description(), "Uno (ttyACM0)");

    const SerialDeviceInfo& uart = devices[1];
    EXPECT_EQ(uart.driver, "serial8250");
    EXPECT_TRUE(uart.byIdPath.isEmpty() && uart.vendorId.isEmpty());
    EXPECT_EQ(uart.stablePath(), system.dev() + "/ttyS0");
    EXPECT_EQ(uart.description(), "On-board serial port (ttyS0)");
}

// Adds three ttys whose device link leads back to itself, to a plain file, or to nothing. The
// expected list is unchanged, so none of them is reported.
TEST(SerialDeviceScanner, SkipsTtysWhoseDeviceLinkLeadsToNoDirectory) {
    FakeSerialSystem system;
    const QString tty = system.sys() + "/class/tty/";
    const QString file = system.root() + "/not-a-device";
    QFile(file).open(QIODevice::WriteOnly);
    const std::pair<const char*, QString> links[] = {
        {"ttyS5", tty + "ttyS5/device"}, // in a circle
        {"ttyS6", file},
        {"ttyS7", system.root() + "/missing"},
    };
    for (const auto& [name, target] : links) {
        ASSERT_TRUE(QDir().mkpath(tty + name));
        ASSERT_TRUE(QFile::link(target, tty + name + "/device"));
    }
    EXPECT_EQ(names(system.scan()), (QStringList{"ttyACM0", "ttyS0", "ttyS2", "ttyUSB0"}));
}

// Found by fuzzing: a tty whose name begins with "." was skipped as hidden.
TEST(SerialDeviceScanner, FindsDevicesWhoseNamesBeginWithADot) {
    FakeSerialSystem system;
    // The expected by-id name is built from the manufacturer, product and serial strings, with
    // spaces turned into underscores. The name sorts first because '.' comes before letters.
    system.plugUsb(".ttyUSB3", "1-4", "0403", "6001", "FTDI", "FT232R USB UART", "B1", "ftdi_sio");
    const QList<SerialDeviceInfo> devices = system.scan();
    ASSERT_EQ(names(devices), (QStringList{".ttyUSB3", "ttyACM0", "ttyS0", "ttyS2", "ttyUSB0"}));
    EXPECT_EQ(devices[0].byIdPath, system.dev() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_B1-if00");
}

TEST(SerialDeviceScanner, AnEmptyOrMissingTreeHasNoDevices) {
    QTemporaryDir empty;
    // Neither the sys nor the dev folder exists under the empty directory.
    EXPECT_TRUE(SerialDeviceScanner(empty.filePath("sys"), empty.filePath("dev")).scan().isEmpty());
}

// What each COM number holds, "-" for none.
QStringList numbers(const PortMap& map, const QString& root) {
    QStringList list;
    for (int n = 1; n <= PortMap::PortCount; ++n)
        list << (map.path(n).isEmpty() ? QStringLiteral("-")
                                       : QString(map.path(n)).remove(root + "/dev/"));
    return list;
}

// console=ttyS0 on the kernel's command line, and a second console that only
// /proc/consoles names: both are marked and get no COM number by themselves.
TEST(ConsoleTtys, AreMarkedAndGetNoNumberByThemselves) {
    FakeSerialSystem system;
    // The console list from the first argument and the /proc/consoles text from the second are
    // merged. tty0 appears in both but is listed once, and the names come out sorted.
    system.setConsoles("tty0 ttyS0", "ttyS2                -W- (E  p  )    4:66\n"
                                     "tty0                 -WU (EC p  )    4:1");
    const ConsoleTtys consoles(system.sys(), system.proc());
    EXPECT_EQ(consoles.names(), (QStringList{"tty0", "ttyS0", "ttyS2"}));
    EXPECT_TRUE(consoles.holds(system.dev() + "/ttyS0"));
    EXPECT_FALSE(consoles.holds(system.dev() + "/ttyUSB0"));

    QStringList marked;
    for (const SerialDeviceInfo& device : system.scan())
        if (device.console)
            marked << device.description();
    // A console device's description gains ", system console".
    EXPECT_EQ(marked, (QStringList{"On-board serial port (ttyS0), system console",
                                   "On-board serial port (ttyS2), system console"}));

    PortMap map(system.root() + "/ports.ini");
    // withoutConsoles drops both console UARTs before numbering. So com1 and com2 go to the two
    // USB devices' by-id paths in scan order, and com3 stays empty.
    map.assignNewDevices(withoutConsoles(system.scan()));
    // com1 goes to the first other device, as if there were no UART at ttyS0.
    EXPECT_EQ(map.path(1), system.dev() + "/serial/by-id/usb-Arduino_Uno_7563-if00");
    EXPECT_EQ(map.path(2), system.dev() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00");
    EXPECT_EQ(map.path(3), QString());
}

TEST(ConsoleTtys, NoneWhereNeitherSourceIsThere) {
    FakeSerialSystem system;
    EXPECT_TRUE(ConsoleTtys(system.sys(), system.proc()).names().isEmpty());
    for (const SerialDeviceInfo& device : system.scan())
        EXPECT_FALSE(device.console) << device.name().toStdString();
}

TEST(PortMap, GivesFirstSeenDevicesTheLowestFreeNumberAndKeepsThemAcrossRestarts) {
    FakeSerialSystem system;
    const QString file = system.root() + "/config/orbex-remote/ports.ini";
    const QString ftdi = "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00";
    {
        PortMap map(file);
        map.load();
        // Returns true because numbers were given. The call on the next line finds nothing new and
        // returns false.
        EXPECT_TRUE(map.assignNewDevices(system.scan()));
        // ttyS0 and ttyS2 keep com1 and com3; the others fill the gaps.
        EXPECT_EQ(numbers(map, system.root()),
                  (QStringList{"ttyS0", "serial/by-id/usb-Arduino_Uno_7563-if00", "ttyS2", ftdi,
                               "-", "-", "-", "-", "-", "-"}));
        EXPECT_FALSE(map.assignNewDevices(system.scan())); // nothing new
        // The map is saved inside a scope, so the map below must take everything from the file.
        ASSERT_TRUE(map.save());
    }
    // A restart; the adapter is away and another one comes.
    system.unplug("ttyUSB0");
    system.plugUsb("ttyUSB1", "1-3", "067b", "2303", "Prolific", "USB-Serial Controller", "X1",
                   "pl2303");
    PortMap map(file);
    map.load();
    // The number is still held for the unplugged adapter.
    EXPECT_EQ(map.path(4), system.dev() + "/" + ftdi);
    map.assignNewDevices(system.scan());
    // The new adapter gets com5, the lowest free number, because com4 stays with the absent
    // adapter.
    EXPECT_EQ(map.path(5),
              system.dev() + "/serial/by-id/usb-Prolific_USB-Serial_Controller_X1-if00");
    // The first adapter comes back under another kernel name: still com4.
    system.plugUsb("ttyUSB7", "1-1", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI",
                   "ftdi_sio");
    // The adapter comes back with the same serial, so its by-id path matches the saved com4. No
    // new number is given and the call returns false.
    EXPECT_FALSE(map.assignNewDevices(system.scan()));
    const SerialDeviceInfo back = system.scan().last();
    ASSERT_EQ(back.name(), "ttyUSB7");
    EXPECT_EQ(map.numberOf(back), 4);
}

// Assigning a path that already has a number moves it, leaving the old number empty. An
// out-of-range number and a relative path are both ignored.
TEST(PortMap, AssigningMovesAPathAndFreeingReleasesTheNumber) {
    PortMap map("/nonexistent/ports.ini");
    map.assign(2, "/dev/ttyUSB0");
    map.assign(7, "/dev/ttyUSB0");
    EXPECT_EQ(map.path(2), QString());
    EXPECT_EQ(map.path(7), "/dev/ttyUSB0");
    map.assign(11, "/dev/ttyUSB1");    // no such number
    map.assign(3, "relative/ttyUSB1"); // not a path to open
    EXPECT_EQ(map.path(3), QString());
    map.free(7);
    EXPECT_EQ(map.path(7), QString());
}

// A path with a trailing space is refused, because the file trims lines and would read it back
// changed. A space inside a path survives the round trip.
TEST(PortMap, KeepsOnlyPathsTheFileReadsBackUnchanged) {
    QTemporaryDir dir;
    PortMap map(dir.filePath("ports.ini"));
    map.assign(1, "/dev/ttyUSB0 "); // the file trims its lines
    map.assign(2, "/dev/serial/by-id/usb-A B");
    EXPECT_EQ(map.path(1), QString());
    ASSERT_TRUE(map.save());
    PortMap reloaded(map.filePath());
    reloaded.load();
    EXPECT_EQ(reloaded.path(1), QString());
    EXPECT_EQ(reloaded.path(2), "/dev/serial/by-id/usb-A B");
}

// A line kept out at load (its number or its path given before) stays out
// once the entry that kept it out is freed: it is written commented out.
TEST(PortMap, ALineKeptOutStaysOutWhenWhatKeptItOutIsFreed) {
    // The second com2 line repeats a number, and the com4 line repeats a path. After com2 is freed
    // and the map saved, both appear only as "# " comments, and the freed com2 line is gone. So
    // the reload gives neither number.
    QTemporaryDir dir;
    const QString file = dir.filePath("ports.ini");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("com2=/dev/ttyUSB0\ncom2=/dev/ttyUSB1\ncom4=/dev/ttyUSB0\n");
    out.close();
    PortMap map(file);
    map.load();
    ASSERT_EQ(map.path(2), "/dev/ttyUSB0");
    EXPECT_EQ(map.path(4), QString());
    map.free(2);
    ASSERT_TRUE(map.save());
    PortMap reloaded(file);
    reloaded.load();
    EXPECT_EQ(reloaded.path(2), QString());
    EXPECT_EQ(reloaded.path(4), QString());
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "# com2=/dev/ttyUSB1\n# com4=/dev/ttyUSB0\n");
}

// With every number taken, no new device gets one, and numberOf gives 0 for the first scanned
// device.
TEST(PortMap, AFullMapGivesNoNumber) {
    FakeSerialSystem system;
    PortMap map("/nonexistent/ports.ini");
    for (int n = 1; n <= PortMap::PortCount; ++n)
        map.assign(n, QStringLiteral("/dev/other%1").arg(n));
    EXPECT_FALSE(map.assignNewDevices(system.scan()));
    EXPECT_FALSE(map.numberOf(system.scan().first()));
}

// Shared by the warning tests. Each test clears it, installs collectWarnings only around its
// loads, and then puts the previous handler back.
QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        warnings << message;
}

// One map file text, the number of warnings expected while loading it, and what com1 to com3
// should then hold.
struct MapFileCase {
    const char* content;
    int warnings;
    QStringList numbers; // com1 to com3
};

class MapFile : public ::testing::TestWithParam<MapFileCase> {};

// Every warning must name the file and a line within it.
TEST_P(MapFile, KeepsTheSoundLinesAndWarnsOfTheOthers) {
    const MapFileCase c = GetParam();
    QTemporaryDir dir;
    QFile file(dir.filePath("ports.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    file.close();
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    PortMap map(file.fileName());
    map.load();
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings.size(), c.warnings) << warnings.join('\n').toStdString();
    for (const QString& warning : warnings)
        EXPECT_TRUE(warning.contains(file.fileName() + ", line ")) << qPrintable(warning);
    EXPECT_EQ((QStringList{map.path(1), map.path(2), map.path(3)}), c.numbers);
}

// Comments, blank lines, CR LF, upper-case "COM" and spaces around '=' are all accepted. A
// relative path, com0 and com11 each warn. A repeated number and a repeated path each warn, and
// the first line wins. Content that is not map lines gives one warning. A control byte in a path
// and a section header each warn.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapFile,
    ::testing::Values(MapFileCase{"# comment\n\ncom1=/dev/ttyS0\r\nCOM3 = /dev/x\n",
                                  0,
                                  {"/dev/ttyS0", "", "/dev/x"}},
                      MapFileCase{"com1=/dev/a\ncom3=/dev/c\n", 0, {"/dev/a", "", "/dev/c"}},
                      MapFileCase{"com2=ttyUSB0\ncom0=/dev/a\ncom11=/dev/b\ncom3=/dev/c\n",
                                  3,
                                  {"", "", "/dev/c"}},
                      MapFileCase{"com1=/dev/a\ncom1=/dev/b\ncom2=/dev/a\n", 2, {"/dev/a", "", ""}},
                      MapFileCase{"\x7f"
                                  "ELF\x02\x01\x01\0\0\0\n",
                                  1,
                                  {"", "", ""}},
                      MapFileCase{"com1=/dev/a\x01b\n[ports]\n", 2, {"", "", ""}}));

// A missing file loads quietly as an empty map. A directory at the path loads as empty but gives
// one warning.
TEST(PortMap, AnUnreadableMapIsEmptyWithAWarningAndAMissingOneQuietly) {
    QTemporaryDir dir;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    PortMap missing(dir.filePath("ports.ini"));
    missing.load();
    EXPECT_TRUE(warnings.isEmpty());
    QDir(dir.path()).mkdir("ports.ini"); // a directory cannot be read as a file
    PortMap unreadable(dir.filePath("ports.ini"));
    unreadable.load();
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_FALSE(unreadable.save()); // nor written: a warning, no more
    qInstallMessageHandler(previous);
    EXPECT_EQ(unreadable.path(1), QString());
}

// Gives an empty array when the file cannot be opened.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A hand-edited map, one change through the map, the file after the save.
struct EditedMap {
    const char* name;
    QByteArray before;
    std::function<void(PortMap&)> edit;
    QByteArray after;
};

class MapEdits : public ::testing::TestWithParam<EditedMap> {};

// After saving, the file must match the expected bytes. Then a fresh map loaded from it must give
// every number exactly as the edited map does.
TEST_P(MapEdits, ASaveRewritesOnlyTheChangedEntries) {
    const EditedMap& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ports.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.before);
    file.close();
    PortMap map(path);
    map.load();
    c.edit(map);
    ASSERT_TRUE(map.save());
    EXPECT_EQ(contentsOf(path), c.after);
    PortMap reloaded(path); // and it reads back as the map was
    reloaded.load();
    EXPECT_EQ(numbers(reloaded, {}), numbers(map, {}));
}

void noChange(PortMap&) {}

// Unknown, bad and comment lines keep their place. Raw non-UTF-8 bytes are kept. A freed number's
// line is removed. A changed line keeps its line end and inline comment. An unchanged map rewrites
// every byte as it was. An ignore line replaces the number's line, and giving an ignored path a
// number removes the ignore line and appends a com line. An empty file gets a head line.
INSTANTIATE_TEST_SUITE_P(
    Files, MapEdits,
    ::testing::Values(
        EditedMap{"CommentsUnknownAndBadLinesStayInTheirPlaces",
                  "# my bench\n[ports]\ncom3=/dev/x   # bench\ncom2=ttyUSB0\n; old\ncom1=/dev/a\n",
                  [](PortMap& map) {
                      EXPECT_EQ(map.path(3), "/dev/x") << "an inline comment is a comment";
                      map.assign(1, "/dev/b");
                  },
                  "# my bench\n[ports]\ncom3=/dev/x   # bench\ncom2=ttyUSB0\n; old\ncom1=/dev/b\n"},
        EditedMap{"ALatin1PathKeepsItsBytes", "com1=/dev/serial/by-id/caf\xe9\n",
                  [](PortMap& map) { map.assign(2, "/dev/b"); },
                  "com1=/dev/serial/by-id/caf\xe9\ncom2=/dev/b\n"},
        EditedMap{"AFreedNumbersLineGoes", "# c\r\ncom1=/dev/a\r\ncom2=/dev/b\r\n",
                  [](PortMap& map) { map.free(1); }, "# c\r\ncom2=/dev/b\r\n"},
        EditedMap{"AChangedLineKeepsItsLineEnd", "com1=/dev/a\r\n",
                  [](PortMap& map) { map.assign(1, "/dev/z"); }, "com1=/dev/z\r\n"},
        EditedMap{"AnUnchangedFileKeepsEveryByte", "com1=/dev/a\n\n#x\ncom1=/dev/b", noChange,
                  "com1=/dev/a\n\n#x\ncom1=/dev/b"},
        EditedMap{"AChangedLineKeepsItsComment", "com3=/dev/ttyUSB0   # bench\r\n",
                  [](PortMap& map) { map.assign(3, "/dev/ttyUSB1"); },
                  "com3=/dev/ttyUSB1   # bench\r\n"},
        EditedMap{"ANumberGivenTwiceStaysAsWritten",
                  "com1=/dev/a\ncom1=/dev/b  # spare\ncom3=/dev/c\n",
                  [](PortMap& map) {
                      // Only the first com1 line, the one that took effect at load, is rewritten;
                      // the repeated one stays as written.
                      map.assign(1, "/dev/z");
                      map.assign(3, "/dev/e");
                  },
                  "com1=/dev/z\ncom1=/dev/b  # spare\ncom3=/dev/e\n"},
        EditedMap{"AnIgnoredPathTakesTheNumbersLine", "com1=/dev/a\n",
                  [](PortMap& map) { map.ignore("/dev/a"); }, "ignore=/dev/a\n"},
        EditedMap{"AnIgnoredPathGivenANumberLeavesTheIgnoreLine", "ignore=/dev/a\n# x\n",
                  [](PortMap& map) { map.assign(4, "/dev/a"); }, "# x\ncom4=/dev/a\n"},
        EditedMap{"ANewFileGetsAHeadLine", "", [](PortMap& map) { map.assign(1, "/dev/a"); },
                  "# COM numbers of the serial devices: comN=PATH; ignore=PATH keeps one "
                  "without\ncom1=/dev/a\n"}),
    [](const ::testing::TestParamInfo<EditedMap>& info) { return std::string(info.param.name); });

// A map that could not be read whole is ignored and never written over,
// with one warning.
TEST(PortMap, AMapNotReadWholeIsIgnoredAndNotWritten) {
    // A file with MaxBytes of padding plus two com lines, and a FIFO. Neither is used or written:
    // the large file keeps every byte, the FIFO stays a FIFO, and there is one warning each.
    QTemporaryDir dir;
    const QString large = dir.filePath("large.ini");
    const QByteArray text =
        "com3=/dev/c\n" + QByteArray(TextFile::MaxBytes, '#') + "\ncom4=/dev/d\n";
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    const QString fifo = dir.filePath("fifo.ini");
    // mkfifo makes a named pipe that only the owner may read or write.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    PortMap largeMap(large);
    largeMap.load();
    EXPECT_EQ(largeMap.path(3), QString()) << "nothing of it is used";
    largeMap.assign(1, "/dev/a");
    EXPECT_FALSE(largeMap.save());
    PortMap fifoMap(fifo);
    fifoMap.load(); // returns at once
    EXPECT_FALSE(fifoMap.save());
    qInstallMessageHandler(previous);

    EXPECT_EQ(contentsOf(large), text);
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    EXPECT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
}

// After ignore, the device has no number, and the ignore survives a save and reload. A reload's
// assignNewDevices does not renumber it. An explicit assign both gives it com7 and ends the
// ignore.
TEST(PortMap, AnIgnoredDeviceGetsNoNumberUntilItIsGivenOne) {
    FakeSerialSystem system;
    const QString file = system.root() + "/ports.ini";
    PortMap map(file);
    map.assignNewDevices(system.scan());
    const SerialDeviceInfo usb = system.scan().last();
    ASSERT_EQ(usb.name(), "ttyUSB0");
    map.ignore(usb.stablePath());
    EXPECT_FALSE(map.numberOf(usb));
    ASSERT_TRUE(map.save());

    PortMap reloaded(file);
    reloaded.load();
    EXPECT_TRUE(reloaded.isIgnored(usb));
    EXPECT_FALSE(reloaded.assignNewDevices(system.scan()));
    EXPECT_FALSE(reloaded.numberOf(usb));
    reloaded.assign(7, usb.stablePath());
    EXPECT_FALSE(reloaded.isIgnored(usb));
    EXPECT_EQ(reloaded.numberOf(usb), 7);
}

// One name to resolve, an optional value for ORBEX_COM2, and the path it must resolve to.
struct NameCase {
    const char* name;
    const char* env; // ORBEX_COM2, or nullptr
    const char* path;
};

class NameWithMap : public ::testing::TestWithParam<NameCase> {};

// The map file in $XDG_CONFIG_HOME gives com2 and com10.
TEST_P(NameWithMap, ResolvesEnvironmentThenMapThenOnBoardPort) {
    // XDG_CONFIG_HOME is pointed at a temporary folder, so the default map path lies inside it.
    // The environment variable wins over the map. The escaped "\\.\com10" form resolves like
    // com10. Numbers missing from the map fall back to ttyS with one less, for example com12 to
    // /dev/ttyS11.
    const NameCase c = GetParam();
    QTemporaryDir config;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    PortMap map(PortMap::defaultFilePath());
    ASSERT_EQ(map.filePath(), config.path() + "/orbex-remote/ports.ini");
    map.assign(2, "/dev/serial/by-id/usb-X");
    map.assign(10, "/dev/ttyACM0");
    ASSERT_TRUE(map.save());
    if (c.env)
        qputenv("ORBEX_COM2", c.env);
    EXPECT_EQ(TComPort::resolvePortName(c.name), c.path);
    qunsetenv("ORBEX_COM2");
    qputenv("XDG_CONFIG_HOME", previous);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameWithMap,
                         ::testing::Values(NameCase{"com2", nullptr, "/dev/serial/by-id/usb-X"},
                                           NameCase{"com2", "/tmp/ttyA", "/tmp/ttyA"},
                                           NameCase{"\\\\.\\com10", nullptr, "/dev/ttyACM0"},
                                           NameCase{"com3", nullptr, "/dev/ttyS2"},
                                           NameCase{"com12", nullptr, "/dev/ttyS11"}));

} // namespace
