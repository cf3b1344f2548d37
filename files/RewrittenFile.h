// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextFile.h"

#include <QByteArray>
#include <QString>

// A file the program reads and later writes back whole: Orbex.ini, the
// console's settings file, ports.ini. One that is there but could not be
// read whole (unreadable, not a regular file, larger than TextFile::MaxBytes),
// or that this user may not write, is the user's to keep: read() says so in
// one warning, and write() leaves it as it is, without another.
class RewrittenFile {
public:
    explicit RewrittenFile(QString path);

    const QString& path() const { return m_path; }
    // The file as TextFile::read gives it; a file larger than MaxBytes is an
    // error too (nothing of it is used, as nothing of it is written).
    TextFile::Contents read();
    // Writes the bytes by TextFile::write, unless the last read left the file
    // alone. False when nothing was written; a failed write is warned of here.
    bool write(const QByteArray& bytes) const;
    bool leftAlone() const { return m_leftAlone; }

private:
    QString m_path;
    bool m_leftAlone = false;
};
