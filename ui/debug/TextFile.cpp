#include "TextFile.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

std::optional<Contents> read(const QString& path) {
    // Opened without waiting, then checked on the open descriptor itself: a
    // FIFO put in the file's place after a check by name cannot block us.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    Contents contents;
    contents.bytes = file.read(MaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    contents.truncated = contents.bytes.size() > MaxBytes;
    contents.bytes.truncate(MaxBytes);
    return contents;
}

} // namespace TextFile
