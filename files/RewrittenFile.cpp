// SPDX-License-Identifier: GPL-3.0-or-later
#include "RewrittenFile.h"

#include <QtGlobal>

RewrittenFile::RewrittenFile(QString path) : m_path(std::move(path)) {}

TextFile::Contents RewrittenFile::read() {
    TextFile::Contents contents = TextFile::read(m_path);
    // A file past MaxBytes becomes an error with no bytes, so callers use none of it and write()
    // later leaves it alone.
    if (contents.ok() && contents.truncated) {
        contents.bytes.clear();
        contents.error = TextFile::tooLarge();
    }
    // Each read starts afresh, so a file that reads well again can be written again.
    m_leftAlone = false;
    // A missing file gives no warning and is not left alone, so write() may create it.
    if (contents.missing)
        return contents;
    if (!contents.ok()) {
        qWarning("%s ignored and left as it is: %s", qPrintable(m_path),
                 qPrintable(contents.error));
        m_leftAlone = true;
    } else if (const std::optional<QString> problem = TextFile::accessProblem(m_path)) {
        qWarning("%s is read but left as it is: %s", qPrintable(m_path), qPrintable(*problem));
        m_leftAlone = true;
    }
    return contents;
}

bool RewrittenFile::write(const QByteArray& bytes) const {
    // Already warned of in read(); no second warning here.
    if (m_leftAlone)
        return false;
    if (const std::optional<QString> error = TextFile::write(m_path, bytes)) {
        qWarning("Cannot write %s: %s", qPrintable(m_path), qPrintable(*error));
        return false;
    }
    return true;
}
