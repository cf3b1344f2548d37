// SPDX-License-Identifier: GPL-3.0-or-later
// A file read and written back (Orbex.ini, the console's settings, ports.ini)
// as a normal user meets it: what the user could not read, may not write, or
// what is too large to read is left untouched with one warning; anything else
// is replaced, atomically where the folder allows it.
#include "AsNormalUser.h"
#include "RewrittenFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Old = "com2\r\n";
const QByteArray New = "com1\r\n";

void put(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

struct stat statOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

enum class Outcome {
    LeftAlone, // not read (or read, not writable): one warning, nothing written
    Renamed,   // written aside and renamed over the file
    InPlace,   // the folder takes no new file: the file itself rewritten
};

struct Case {
    const char* name;
    QByteArray before;
    mode_t mode;
    bool lockedFolder;     // the folder takes no new file
    const char* readError; // nullptr: read
    Outcome outcome;
};

const Case Cases[] = {
    {"unreadable_000", Old, 0000, false, "Permission denied", Outcome::LeftAlone},
    {"read_only_0444", Old, 0444, false, nullptr, Outcome::LeftAlone},
    {"huge_3MiB", Old + QByteArray(3 * 1024 * 1024, '#'), 0644, false, "larger than 1 MiB",
     Outcome::LeftAlone},
    {"folder_not_writable_file_writable", Old, 0644, true, nullptr, Outcome::InPlace},
    {"normal_0640", Old, 0640, false, nullptr, Outcome::Renamed},
};

QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        warnings << message;
}

class AsAUser : public ::testing::TestWithParam<Case> {};

TEST_P(AsAUser, LeavesAloneWhatItMayNotReplaceAndReplacesTheRestWhole) {
    const Case& c = GetParam();
    QTemporaryDir temporary;
    const QString folder = temporary.filePath("settings");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/Orbex.ini";
    put(path, c.before, c.mode);
    const ino_t inode = statOf(path).st_ino;
    // Opened before the write: a file renamed over it leaves what it reads alone.
    const int earlier = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(earlier, 0);
    if (c.lockedFolder) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }

    const std::string failures = asNormalUser(temporary.path(), [&] {
        std::string failed;
        auto expect = [&](bool held, const std::string& what) {
            if (!held)
                failed += what + "\n";
        };
        qInstallMessageHandler(keepWarnings);
        RewrittenFile file(path);
        const TextFile::Contents read = file.read();
        if (c.readError) {
            expect(!read.ok() && read.error.contains(c.readError),
                   "read error: " + read.error.toStdString());
            expect(read.bytes.isEmpty(), "nothing of it is used");
        } else {
            expect(read.ok() && read.bytes == c.before, "read: " + read.error.toStdString());
        }
        const bool written = file.write(New);
        const bool leftAlone = c.outcome == Outcome::LeftAlone;
        expect(written != leftAlone, "written: " + std::to_string(written));
        expect(file.leftAlone() == leftAlone, "leftAlone()");
        expect(warnings.size() == (leftAlone ? 1 : 0),
               "warnings: " + warnings.join(" | ").toStdString());
        expect(warnings.isEmpty() || warnings.front().contains(path), "the warning names the file");
        return failed;
    });
    EXPECT_EQ(failures, "");

    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const struct stat after = statOf(path);
    EXPECT_EQ(after.st_mode & 07777, c.mode) << "the mode is kept";
    EXPECT_EQ(bytesOf(path), c.outcome == Outcome::LeftAlone ? c.before : New);
    EXPECT_EQ(after.st_ino == inode, c.outcome != Outcome::Renamed) << "replaced by a rename";
    QByteArray seen(int(c.before.size()), '\0');
    seen.truncate(std::max<ssize_t>(::pread(earlier, seen.data(), seen.size(), 0), 0));
    ::close(earlier);
    EXPECT_EQ(seen, c.outcome == Outcome::InPlace ? New : c.before)
        << "the old file is never written into but where it must be";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Orbex.ini"})
        << "nothing left aside";
}

INSTANTIATE_TEST_SUITE_P(Files, AsAUser, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// A missing file is no reason to keep anything: it is written, quietly.
TEST(RewrittenFile, AMissingFileIsWritten) {
    QTemporaryDir folder;
    RewrittenFile file(folder.filePath("Orbex.ini"));
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    EXPECT_TRUE(file.read().missing);
    EXPECT_TRUE(file.write(New));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(bytesOf(file.path()), New);
}

} // namespace
