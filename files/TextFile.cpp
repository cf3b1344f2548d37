// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TextFile", text);
}

QString systemError(int error) {
    return qt_error_string(error);
}

QString notRegular(mode_t mode) {
    if (S_ISFIFO(mode))
        return tr("a FIFO, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("a device, not a regular file");
    if (S_ISDIR(mode))
        return tr("a directory, not a regular file");
    return tr("not a regular file");
}

Contents failed(const QString& error, bool missing = false) {
    Contents contents;
    contents.error = error;
    contents.missing = missing;
    return contents;
}

// Reads to the end, or to one byte past MaxBytes to tell a larger file.
Contents readToEnd(int fd) {
    Contents contents;
    QByteArray& bytes = contents.bytes;
    constexpr qint64 Chunk = 64 * 1024;
    while (bytes.size() <= MaxBytes) {
        const qsizetype held = bytes.size();
        bytes.resize(held + std::min(Chunk, MaxBytes + 1 - held));
        const ssize_t got = ::read(fd, bytes.data() + held, bytes.size() - held);
        const int error = errno;
        bytes.resize(held + std::max<ssize_t>(got, 0));
        if (got > 0)
            continue;
        if (got == 0)
            break;
        if (error == EINTR)
            continue;
        if (error == EAGAIN) { // a descriptor someone made non-blocking
            pollfd wait{fd, POLLIN, 0};
            ::poll(&wait, 1, -1);
            continue;
        }
        return failed(systemError(error));
    }
    contents.truncated = bytes.size() > MaxBytes;
    bytes.truncate(MaxBytes);
    return contents;
}

// The file a path leads to after its symbolic links; the path itself when
// it is no link (or when the links loop: the caller's stat reports that).
QByteArray linkTarget(QByteArray path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
        if (length < 0)
            return path;
        target.truncate(length);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = target;
    }
    return path;
}

bool writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (wrote < 0 && errno != EINTR)
            return false;
        done += std::max<ssize_t>(wrote, 0);
    }
    return true;
}

// A new file beside the target, with a name no other file has.
int createAside(const QByteArray& target, QByteArray& aside) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        aside = target + '.';
        for (int i = 0; i < 6; ++i)
            aside += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
        const int fd =
            ::open(aside.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The folder of a file renamed into it: its new entry reaches the disk.
void syncFolderOf(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder =
        slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the file itself is on the disk already
        ::close(fd);
    }
}

// Writes the file made by createAside, flushes it to the disk and renames it
// over the target, so that the target is at all times either old or new.
std::optional<QString> replaceWith(int fd, const QByteArray& aside, const QByteArray& target,
                                   const QByteArray& bytes, const struct stat* existing) {
    if (existing) { // the replacement keeps the old file's permissions and, for root, its owner
        ::fchmod(fd, existing->st_mode & 07777);
        if (::fchown(fd, existing->st_uid, existing->st_gid) == 0)
            ::fchmod(fd, existing->st_mode & 07777); // chown clears set-id bits
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written || ::rename(aside.constData(), target.constData()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(aside.constData());
        return systemError(error);
    }
    syncFolderOf(target);
    return std::nullopt;
}

// For a folder that takes no new file: the file itself is overwritten from
// its start, then cut to the new length. Not atomic: a failure half-way
// leaves a mix of old and new.
std::optional<QString> replaceInPlace(const QByteArray& target, const QByteArray& bytes) {
    const int fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return systemError(errno);
    struct stat info {};
    std::optional<QString> error;
    if (::fstat(fd, &info) != 0)
        error = systemError(errno);
    else if (!S_ISREG(info.st_mode)) // put in its place since the check by name
        error = notRegular(info.st_mode);
    else if (!writeAll(fd, bytes) || ::ftruncate(fd, bytes.size()) != 0 || ::fsync(fd) != 0)
        error = systemError(errno);
    if (::close(fd) != 0 && !error)
        error = systemError(errno);
    return error;
}

} // namespace

Contents read(const QString& path) {
    // Opened without waiting, then checked on the open descriptor itself: a
    // FIFO put in the file's place after a check by name cannot block us.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed(systemError(errno), errno == ENOENT);
    struct stat info {};
    Contents contents;
    if (::fstat(fd, &info) != 0)
        contents = failed(systemError(errno));
    else if (!S_ISREG(info.st_mode))
        contents = failed(notRegular(info.st_mode));
    else
        contents = readToEnd(fd);
    ::close(fd);
    return contents;
}

Contents readDescriptor(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failed(systemError(errno));
    if (S_ISDIR(info.st_mode))
        return failed(notRegular(info.st_mode));
    return readToEnd(fd);
}

QString tooLarge() {
    return tr("larger than %1 MiB").arg(MaxBytes / (1024 * 1024));
}

std::optional<QString> accessProblem(const QString& path) {
    // Checked with the rights a write would use, which root has everywhere.
    const QByteArray name = QFile::encodeName(path);
    if (::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) != 0)
        return errno == ENOENT ? std::nullopt
                               : std::optional(tr("not readable (%1)").arg(systemError(errno)));
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return tr("not writable (%1)").arg(systemError(errno));
    return std::nullopt;
}

std::optional<QString> write(const QString& path, const QByteArray& bytes) {
    const QByteArray given = QFile::encodeName(path);
    const QByteArray target = linkTarget(given);
    struct stat info {};
    const bool exists = ::stat(target.constData(), &info) == 0;
    if (!exists && errno != ENOENT)
        return systemError(errno);
    std::optional<QString> refusal;
    if (exists && !S_ISREG(info.st_mode))
        refusal = notRegular(info.st_mode);
    else if (exists)
        refusal = accessProblem(QFile::decodeName(target));
    if (refusal) {
        *refusal += tr("; nothing was written");
        if (target == given)
            return refusal;
        return tr("a link to %1, %2").arg(QFile::decodeName(target), *refusal);
    }
    QByteArray aside;
    const int fd = createAside(target, aside);
    if (fd >= 0)
        return replaceWith(fd, aside, target, bytes, exists ? &info : nullptr);
    if (exists && (errno == EACCES || errno == EPERM))
        return replaceInPlace(target, bytes);
    return systemError(errno);
}

} // namespace TextFile
