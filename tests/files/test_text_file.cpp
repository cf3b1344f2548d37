// SPDX-License-Identifier: GPL-3.0-or-later
#include "LockedDirectory.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const QByteArray OldBytes = "old\r\n";
const QByteArray NewBytes = "new\r\n";

// The file is truncated before writing, so bytes from an earlier put never remain.
void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A placeholder is returned instead of an empty array, so a comparison with expected bytes
    // fails on an unreadable file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    // lstat does not follow links, so a symlink reports S_IFLNK; on failure the result is 0, which
    // makes every S_IS check false.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Runs a read or write of a path that may be a FIFO. A call that blocks
// fails the test; the FIFO's other ends are then opened so that it returns.
template <typename Call> auto promptly(const QString& path, Call call) {
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(10s) == std::future_status::timeout) {
        ADD_FAILURE() << qPrintable(path) << " blocked";
        for (int flags : {O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK})
            if (const int fd = ::open(QFile::encodeName(path).constData(), flags); fd >= 0)
                ::close(fd);
    }
    // get() returns whatever the call returned, so one helper serves both the Contents read and
    // the optional error from a write.
    return result.get();
}

// One odd file at `path`, what reading it gives, what a save does to it.
struct OddFile {
    const char* name;
    std::function<void(const QString& dir, const QString& path)> make;
    // The error text must contain this string; a null entry expects success.
    const char* readError;  // nullptr: read whole (or truncated, when large)
    const char* writeError; // nullptr: saved
    // After the save: the entry is still what it was, or holds the new bytes.
    std::function<void(const QString& dir, const QString& path)> check;
};

void isNew(const QString&, const QString& path) {
    EXPECT_EQ(contentsOf(path), NewBytes);
}

const OddFile Cases[] = {
    {"regular",
     [](const QString&, const QString& path) {
         put(path, OldBytes);
         // Owner read and write plus group read is 0640, which the check requires to survive the
         // save.
         QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
     },
     nullptr, nullptr,
     [](const QString& dir, const QString& path) {
         isNew(dir, path);
         EXPECT_EQ(modeOf(path), S_IFREG | 0640) << "the mode is kept";
         // A single entry means no temporary file is left beside the saved one.
         EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1)
             << "nothing left aside";
     }},
    {"missing", [](const QString&, const QString&) {}, "No such file", nullptr, isNew},
    {"symlink to a regular file",
     [](const QString& dir, const QString& path) {
         put(dir + "/target", OldBytes);
         ASSERT_EQ(::symlink("target", QFile::encodeName(path).constData()), 0);
     },
     nullptr, nullptr,
     [](const QString& dir, const QString& path) {
         EXPECT_TRUE(S_ISLNK(modeOf(path))) << "the link stays a link";
         // The save follows the link and writes the target instead of replacing the link.
         EXPECT_EQ(contentsOf(dir + "/target"), NewBytes);
     }},
    {"FIFO",
     [](const QString&, const QString& path) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
     },
     "FIFO", "FIFO",
     [](const QString&, const QString& path) { EXPECT_TRUE(S_ISFIFO(modeOf(path))); }},
    {"symlink to a device",
     [](const QString&, const QString& path) {
         ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(path).constData()), 0);
     },
     "device", "/dev/null, a device",
     [](const QString&, const QString& path) {
         EXPECT_TRUE(S_ISLNK(modeOf(path)));
         EXPECT_TRUE(S_ISCHR(modeOf("/dev/null"))) << "/dev/null was replaced";
     }},
    {"directory", [](const QString&, const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
     "directory", "directory",
     [](const QString&, const QString& path) { EXPECT_TRUE(S_ISDIR(modeOf(path))); }},
    {"unreadable",
     [](const QString&, const QString& path) {
         put(path, OldBytes);
         // A write-only mode of 0200 makes the read fail; the save then refuses with "not
         // readable" and the file stays as it was.
         QFile::setPermissions(path, QFile::WriteOwner);
     },
     "Permission denied", "not readable",
     [](const QString&, const QString& path) {
         EXPECT_EQ(modeOf(path), S_IFREG | 0200);
         // Read permission is restored only so the check can confirm the old bytes were kept.
         QFile::setPermissions(path, QFile::ReadOwner);
         EXPECT_EQ(contentsOf(path), OldBytes);
     }},
    {"in a folder that takes no new file",
     [](const QString& dir, const QString& path) {
         // Open to all: for root the test works as "nobody" meanwhile.
         QFile::setPermissions(dir, QFile::Permissions(0x7755));
         ASSERT_TRUE(QDir(dir).mkdir("locked"));
         put(dir + "/locked/file", OldBytes);
         // `path` links into locked/, so a save must write through the link into a folder that
         // LockedDirectory stops from taking new files.
         ASSERT_EQ(::symlink("locked/file", QFile::encodeName(path).constData()), 0);
     },
     nullptr, nullptr,
     [](const QString& dir, const QString&) {
         EXPECT_EQ(contentsOf(dir + "/locked/file"), NewBytes);
     }},
    {"too large",
     [](const QString&, const QString& path) {
         // With one byte over the limit, the read still succeeds and yields the first MaxBytes
         // bytes with `truncated` set.
         put(path, QByteArray(TextFile::MaxBytes + 1, 'a'));
     },
     nullptr, nullptr, isNew},
};

class OddFiles : public ::testing::TestWithParam<OddFile> {};

TEST_P(OddFiles, ReadAndSavedByTheRule) {
    const OddFile& odd = GetParam();
    QTemporaryDir temporary;
    const QString dir = temporary.path();
    const QString path = dir + "/file";
    odd.make(dir, path);
    // The skip comes after make, so the file is already created when the test gives up.
    if (std::string(odd.name) == "unreadable" && ::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    std::unique_ptr<LockedDirectory> locked;
    // Only the locked-folder case creates dir/locked, so the other cases never build a
    // LockedDirectory.
    if (QFileInfo(dir + "/locked").isDir()) {
        locked = std::make_unique<LockedDirectory>(dir + "/locked/file");
        // When locked() is false, the folder would take a new file and the in-place path could not
        // be tested.
        if (!locked->locked())
            GTEST_SKIP() << "this file system lets everyone add files";
    }

    const TextFile::Contents read = promptly(path, [&] { return TextFile::read(path); });
    if (odd.readError) {
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.error.contains(odd.readError)) << qPrintable(read.error);
        EXPECT_TRUE(read.bytes.isEmpty());
        // `missing` must be set only for the missing case, not for the other failures.
        EXPECT_EQ(read.missing, std::string(odd.name) == "missing");
    } else {
        EXPECT_TRUE(read.ok()) << qPrintable(read.error);
        const bool large = std::string(odd.name) == "too large";
        EXPECT_EQ(read.truncated, large);
        EXPECT_EQ(read.bytes, large ? QByteArray(TextFile::MaxBytes, 'a') : OldBytes);
    }

    const std::optional<QString> written =
        promptly(path, [&] { return TextFile::write(path, NewBytes); });
    // The lock is ended before the checks, so only the read and the write ran against a locked
    // folder.
    locked.reset();
    if (odd.writeError) {
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(written->contains(odd.writeError)) << qPrintable(*written);
        // Every refusal must also state that nothing was written.
        EXPECT_TRUE(written->contains("nothing was written")) << qPrintable(*written);
    } else {
        // gtest evaluates the streamed message only when the expectation fails, so `*written` is
        // dereferenced only when a value is present.
        EXPECT_FALSE(written.has_value()) << qPrintable(*written);
    }
    odd.check(dir, path);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddFiles, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<OddFile>& info) {
                             std::string name = info.param.name;
                             // gtest requires case names made only of letters, digits and
                             // underscores, so "symlink to a device" becomes
                             // "symlink_to_a_device".
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Standard input as orbexctl's "-": a pipe is read to its end, bounded.
TEST(ReadDescriptor, ReadsAPipeToItsEndAndBoundsAnEndlessStream) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "a=1\n", 4), 4);
    ::close(ends[1]);
    const TextFile::Contents piped = TextFile::readDescriptor(ends[0]);
    ::close(ends[0]);
    EXPECT_TRUE(piped.ok());
    EXPECT_EQ(piped.bytes, "a=1\n");

    const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    // /dev/zero never ends, so reading stops at MaxBytes with `truncated` set, and the result is
    // still ok.
    const TextFile::Contents endless = TextFile::readDescriptor(zero);
    ::close(zero);
    EXPECT_TRUE(endless.ok());
    EXPECT_TRUE(endless.truncated);
    EXPECT_EQ(endless.bytes.size(), TextFile::MaxBytes);

    QTemporaryDir dir;
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // A descriptor for a directory is refused with an error that names a directory.
    const TextFile::Contents refused = TextFile::readDescriptor(folder);
    ::close(folder);
    EXPECT_TRUE(refused.error.contains("directory")) << qPrintable(refused.error);
}

} // namespace
