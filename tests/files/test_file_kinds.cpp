// SPDX-License-Identifier: GPL-3.0-or-later
// Each kind of file the program keeps, read and saved through its own code,
// against the odd things that may stand in its place.
#include "DebugSettings.h"
#include "PortMap.h"
#include "ScriptFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// One row of the kind table: `sound` holds bytes this kind's reader accepts, and `read` and `save`
// return whether the program's own call succeeded on the given path.
struct FileKind {
    const char* name;
    QByteArray sound; // a file this kind reads
    std::function<bool(const QString&)> read;
    // A null `save` makes the test skip the save step, so such a kind is only checked on reading.
    std::function<bool(const QString&)> save; // nullptr: never written
};

// Every kind here is crossed with every Odd entry, giving 3 × 4 = 12 cases.
const FileKind Kinds[] = {
    {"ConsoleSettings", "desc1=x\r\n",
     [](const QString& path) {
         RewrittenFile file(path);
         return DebugSettings::read(file).has_value();
     },
     [](const QString& path) {
         RewrittenFile file(path);
         // The save reads before it writes, so the write goes through the same RewrittenFile after
         // a read of the same path.
         DebugSettings::read(file);
         return DebugSettings::write(file, {"desc1=y"});
     }},
    {"Script", "128h\r\n",
     [](const QString& path) {
         return ScriptFile::load(path).status == ScriptFile::LoadResult::Loaded;
     },
     nullptr},
    {"PortMap", "com1=/dev/x\n",
     [](const QString& path) {
         PortMap map(path);
         map.load();
         // Success is judged by port 1 having a path, which the sound "com1=/dev/x" supplies.
         return !map.path(1).isEmpty();
     },
     [](const QString& path) {
         PortMap map(path);
         map.load();
         map.assign(2, "/dev/y");
         return map.save();
     }},
};

// Only LinkToRegular leads to a regular file, so it is the one case where reading and saving are
// expected to succeed.
enum class Odd { LinkToRegular, Fifo, LinkToDevice, Directory };

// Runs a call that a FIFO might block; should it block, the FIFO's other
// ends are opened so that it returns and the test fails rather than hangs.
bool promptly(const QString& fifo, const std::function<bool()>& call) {
    // The call runs on its own thread so that a blocking open of a FIFO, which waits for the other
    // end, can be timed out.
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(10s) == std::future_status::timeout) {
        ADD_FAILURE() << "blocked";
        // Each end is opened without blocking to release a call stuck on the opposite end; a
        // write-only non-blocking open fails when no reader exists, and a negative descriptor is
        // skipped.
        for (int flags : {O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK})
            if (const int fd = ::open(QFile::encodeName(fifo).constData(), flags); fd >= 0)
                ::close(fd);
    }
    return result.get();
}

class FileKinds : public ::testing::TestWithParam<std::tuple<FileKind, Odd>> {};

TEST_P(FileKinds, ReadOnlyRegularFilesAndReplaceNothingElse) {
    const auto& [kind, odd] = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("file");
    const QByteArray link = QFile::encodeName(path);
    switch (odd) {
    case Odd::LinkToRegular: {
        QFile target(dir.filePath("target"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(kind.sound);
        target.close();
        // The relative target resolves inside the folder, so the link at `path` points to
        // dir/target.
        ASSERT_EQ(::symlink("target", link.constData()), 0);
        break;
    }
    case Odd::Fifo:
        ASSERT_EQ(::mkfifo(link.constData(), 0600), 0);
        break;
    case Odd::LinkToDevice:
        ASSERT_EQ(::symlink("/dev/null", link.constData()), 0);
        break;
    case Odd::Directory:
        ASSERT_TRUE(QDir().mkdir(path));
        break;
    }
    struct stat before {};
    // lstat records the entry itself rather than what a link leads to, so a link or FIFO replaced
    // by a regular file would show.
    ASSERT_EQ(::lstat(link.constData(), &before), 0);
    const bool regular = odd == Odd::LinkToRegular;

    EXPECT_EQ(promptly(path, [&] { return kind.read(path); }), regular);
    if (kind.save) {
        EXPECT_EQ(promptly(path, [&] { return kind.save(path); }), regular);
    }

    struct stat after {};
    ASSERT_EQ(::lstat(link.constData(), &after), 0);
    // Comparing only the S_IFMT bits checks the kind of entry and ignores permissions.
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "the entry kept its kind";
    struct stat device {};
    // /dev/null must still be a character device, so no save through the link replaced it.
    EXPECT_TRUE(::stat("/dev/null", &device) == 0 && S_ISCHR(device.st_mode));
    if (regular && kind.save) {
        QFile target(dir.filePath("target"));
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_NE(target.readAll(), kind.sound) << "the link's target was saved";
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<FileKind, Odd>>& info) {
    static const char* const odds[] = {"LinkToRegular", "Fifo", "LinkToDevice", "Directory"};
    // The names are indexed by the enum's value, so their order must match Odd's declaration; for
    // example, PortMap with Fifo gives "PortMap_Fifo".
    return std::string(std::get<0>(info.param).name) + "_" + odds[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Table, FileKinds,
                         ::testing::Combine(::testing::ValuesIn(Kinds),
                                            ::testing::Values(Odd::LinkToRegular, Odd::Fifo,
                                                              Odd::LinkToDevice, Odd::Directory)),
                         caseName);

} // namespace
