// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// How the program and orbexctl read and write their files (Orbex.ini, the
// console's settings file, ports.ini, profiles, scripts, saved logs). A FIFO
// or a device never blocks a reader, a huge file never fills the memory, and
// a save never replaces anything but a regular file. Error texts give the
// reason without the file's name, to follow "NAME: " as system errors do.
namespace TextFile {

constexpr qint64 MaxBytes = 1024 * 1024;

// What a read gives: the file's bytes, or why there are none.
struct Contents {
    QByteArray bytes;       // at most MaxBytes
    bool truncated = false; // the file holds more than that: bytes is its start
    bool missing = false;   // there is no such file (error says so too)
    QString error;          // why nothing was read, for the user; empty when read
    bool ok() const { return error.isEmpty(); }
};

// Reads a regular file, checked on the opened descriptor, opened without
// waiting. A FIFO, device, directory or socket is refused at once.
Contents read(const QString& path);

// Reads a descriptor that is already open (standard input) to its end, at
// most MaxBytes. Only a directory is refused: a pipe or terminal is read as
// the user meant.
Contents readDescriptor(int fd);

// "larger than 1 MiB": the error of a reader that needs the whole file.
QString tooLarge();

// Why this user may not replace the file at path: it is not readable, or not
// writable; nothing when it may, or when there is no such file.
std::optional<QString> accessProblem(const QString& path);

// Replaces the file's contents: written aside, flushed to the disk and
// renamed into place, so a failed write leaves the old file whole, keeping
// its permissions. A symbolic link is followed and its target replaced. A
// device, FIFO, directory or socket (also behind a link), and a file this
// user may not read or may not write, is refused and left as it is. Where
// the folder takes no new file, an existing file is overwritten in place and
// cut to its new length, which is not atomic. Returns why it failed, nothing
// when written.
std::optional<QString> write(const QString& path, const QByteArray& bytes);

} // namespace TextFile
