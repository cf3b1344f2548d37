#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// How the console reads the files it is pointed at (its settings file and
// scripts): regular files only, and only their first MaxBytes. A FIFO or a
// device never blocks the window, a huge file never fills the memory.
namespace TextFile {

constexpr qint64 MaxBytes = 1024 * 1024;

struct Contents {
    QByteArray bytes;       // at most MaxBytes
    bool truncated = false; // the file holds more than that
};

// Nothing when the file is missing, not a regular file or cannot be read.
std::optional<Contents> read(const QString& path);

} // namespace TextFile
