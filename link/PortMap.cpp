// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortMap.h"

#include "NetworkLine.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// A value's end: blanks then "#" start a comment, as in "com3=/dev/ttyUSB0  # bench".
const QRegularExpression& inlineComment() {
    // Static so the expression is compiled once; at least one blank is required, so "/dev/a#b"
    // keeps its "#" inside the path.
    static const QRegularExpression comment(QStringLiteral(R"(\s+#)"));
    return comment;
}

// A path the file keeps as it is: the file trims its values and ends them
// at an inline comment, so a path with blanks at its end, or blanks then
// "#", would not read back. A network line's name (an orbexd: name too)
// counts when well formed.
bool isSoundPath(const QString& path) {
    // A network name is judged by NetworkLine's own check and skips the absolute-path rules below.
    if (NetworkLine::isNetworkName(path))
        return NetworkLine::nameProblem(path).isEmpty();
    // Example: "/dev/ttyUSB0 " fails the trim test and "/dev/x #1" holds an inline comment;
    // neither would read back as written.
    if (!path.startsWith(QLatin1Char('/')) || path.trimmed() != path ||
        path.contains(inlineComment()))
        return false;
    // Control characters are refused; a newline, for one, would split the entry across lines of
    // the file.
    return std::none_of(path.cbegin(), path.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

QByteArray entryText(const QString& key, const QString& path) {
    // The path goes through encodeName so that readLine's decodeName gives the same string back.
    return key.toLatin1() + '=' + QFile::encodeName(path);
}

} // namespace

PortMap::PortMap(QString filePath) : m_file(std::move(filePath)) {}

QString PortMap::defaultFilePath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.startsWith(QLatin1Char('/'))) // unset, or not absolute: ignored as XDG says
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/orbex-remote/ports.ini");
}

PortMap PortMap::loadDefault() {
    PortMap map(defaultFilePath());
    map.load();
    return map;
}

// Every field is reset first, so a missing or unreadable file leaves an empty map, and
// m_endsWithNewline starts true so a new file ends with a newline.
void PortMap::load() {
    m_paths = {};
    m_loadedPaths = {};
    m_ignored.clear();
    m_lines.clear();
    m_endsWithNewline = true;
    const TextFile::Contents contents = m_file.read();
    if (!contents.ok())
        return; // missing, or left alone with a warning
    QList<QByteArray> lines = contents.bytes.split('\n');
    // Example: "com1=/a\n" splits into "com1=/a" and "", and the empty last piece is dropped; an
    // empty file splits into one empty piece, which is dropped too.
    m_endsWithNewline = contents.bytes.isEmpty() || contents.bytes.endsWith('\n');
    if (m_endsWithNewline)
        lines.removeLast(); // empty: what follows the last newline
    for (qsizetype i = 0; i < lines.size(); ++i)
        readLine(lines[i], i);
}

void PortMap::readLine(const QByteArray& text, qsizetype index) {
    // Every line, refused or not, gets a Line so fileText() can reproduce the file in its order.
    Line& line = m_lines.emplace_back();
    line.text = text;
    const QString trimmed = QFile::decodeName(text).trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) ||
        trimmed.startsWith(QLatin1Char(';')))
        return;
    static const QRegularExpression entry(
        QStringLiteral(R"(^(?:com([0-9]{1,2})|(ignore))\s*=(.*)$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = entry.match(trimmed);
    // With no match, capture 1 is empty and toInt gives 0, and ignore is false, so the range check
    // below refuses the line, as it does "com0" and "com11".
    const int number = match.captured(1).toInt();
    const bool ignore = match.hasCaptured(2);
    QString path = match.captured(3);
    if (const qsizetype comment = path.indexOf(inlineComment()); comment >= 0) {
        // Kept with its leading blanks and in file encoding, so a rewritten entry can append it
        // unchanged.
        line.comment = QFile::encodeName(path.mid(comment));
        path.truncate(comment);
    }
    path = path.trimmed();
    const char* problem = nullptr;
    // Checks run in order: key, path, ignore, number already taken, path already numbered.
    // Example: after "com2=/dev/a", "com2=/dev/b" gets heldBy 2 with numberTwice, and
    // "com3=/dev/a" gets heldBy 2 without it.
    if (!ignore && (number < 1 || number > PortCount))
        problem = "not a comN=PATH line with N from 1 to 10, nor ignore=PATH";
    else if (!isSoundPath(path))
        problem = NetworkLine::isNetworkName(path) ? "not a tcp:// or rfc2217:// HOST:PORT name, "
                                                     "nor an orbexd: name"
                                                   : "the path is not absolute";
    else if (ignore) {
        line.ignored = path;
        // Repeated ignore lines each keep their path, but the list holds it once.
        if (!m_ignored.contains(path))
            m_ignored << path;
        return;
    } else if (!m_paths[number - 1].isEmpty()) {
        problem = "the number is given twice";
        line.heldBy = number;
        line.numberTwice = true;
    } else if (const auto held = std::find(m_paths.cbegin(), m_paths.cend(), path);
               held != m_paths.cend()) {
        problem = "the path has a number already";
        line.heldBy = int(held - m_paths.cbegin()) + 1;
    }
    if (problem) {
        qWarning("Port map %s, line %lld ignored: %s", qPrintable(m_file.path()), index + 1,
                 problem);
        return;
    }
    line.number = number;
    // Both arrays are set, so fileText() can tell which entries changed since the load.
    m_paths[number - 1] = path;
    m_loadedPaths[number - 1] = path;
}

QByteArray PortMap::fileText() const {
    QList<QByteArray> lines;
    std::array<bool, PortCount> written{};
    QStringList ignoredWritten;
    for (const Line& line : m_lines) {
        // An unchanged entry keeps its bytes; a changed one is rewritten with its inline comment
        // and a trailing '\r' of a CRLF file; a freed one is dropped.
        if (line.number > 0) { // unchanged, changed or gone
            const QString& path = m_paths[line.number - 1];
            written[line.number - 1] = true;
            if (path == m_loadedPaths[line.number - 1])
                lines << line.text;
            else if (!path.isEmpty())
                lines << entryText(QStringLiteral("com%1").arg(line.number), path) + line.comment +
                             (line.text.endsWith('\r') ? "\r" : "");
        } else if (line.heldBy > 0 && (line.numberTwice ? m_paths[line.heldBy - 1].isEmpty()
                                                        : m_paths[line.heldBy - 1] !=
                                                              m_loadedPaths[line.heldBy - 1])) {
            // What kept this line out is gone: kept as it stood, the line
            // would take effect at the next load.
            lines << "# " + line.text;
        } else if (!line.ignored.isEmpty()) {
            // An ignore line stays only while its path is still ignored; assign() removes the path
            // from m_ignored, which drops the line.
            if (m_ignored.contains(line.ignored)) {
                lines << line.text;
                ignoredWritten << line.ignored;
            }
        } else {
            lines << line.text;
        }
    }
    // Counts the lines taken from the file; anything after them was appended.
    const qsizetype kept = lines.size();
    // Numbers without a line in the file are appended in number order.
    for (int number = 1; number <= PortCount; ++number)
        if (!written[number - 1] && !m_paths[number - 1].isEmpty())
            lines << entryText(QStringLiteral("com%1").arg(number), m_paths[number - 1]);
    for (const QString& path : m_ignored)
        if (!ignoredWritten.contains(path))
            lines << entryText(QStringLiteral("ignore"), path);
    // The header goes only into a file that had no lines at all.
    if (m_lines.isEmpty() && !lines.isEmpty()) // a new file
        lines.prepend("# COM numbers of the serial devices: comN=PATH; ignore=PATH keeps one "
                      "without");
    QByteArray text = lines.join('\n');
    // Example: "com1=/a" without a final newline plus a new com2 gives "com1=/a\ncom2=/b\n"; with
    // nothing appended, the missing newline stays missing.
    if (!lines.isEmpty() && (m_endsWithNewline || lines.size() > kept))
        text += '\n';
    return text;
}

bool PortMap::save() const {
    // Creates the config folder for a first save; its result is not checked, because the write
    // reports any failure.
    QDir().mkpath(QFileInfo(m_file.path()).path());
    return m_file.write(fileText());
}

QString PortMap::path(int number) const {
    if (number < 1 || number > PortCount)
        return {};
    return m_paths[number - 1];
}

// Returns the lowest number whose path the device matches.
std::optional<int> PortMap::numberOf(const SerialDeviceInfo& device) const {
    for (int number = 1; number <= PortCount; ++number)
        if (!m_paths[number - 1].isEmpty() && device.matches(m_paths[number - 1]))
            return number;
    return std::nullopt;
}

void PortMap::assign(int number, const QString& path) {
    // An unsound path is refused without a word, so that every saved entry reads back.
    if (number < 1 || number > PortCount || !isSoundPath(path))
        return;
    // A path holds at most one number, as readLine also enforces.
    for (QString& held : m_paths)
        if (held == path)
            held.clear();
    m_paths[number - 1] = path;
    m_ignored.removeAll(path);
}

// Unlike ignore(), leaves the path open to assignNewDevices, which may number the device again.
void PortMap::free(int number) {
    if (number >= 1 && number <= PortCount)
        m_paths[number - 1].clear();
}

void PortMap::ignore(const QString& path) {
    if (!isSoundPath(path))
        return;
    for (QString& held : m_paths)
        if (held == path)
            held.clear();
    if (!m_ignored.contains(path))
        m_ignored << path;
}

bool PortMap::isIgnored(const SerialDeviceInfo& device) const {
    return std::any_of(m_ignored.cbegin(), m_ignored.cend(),
                       [&](const QString& path) { return device.matches(path); });
}

bool PortMap::assignNewDevices(const QList<SerialDeviceInfo>& devices) {
    bool changed = false;
    auto give = [&](const SerialDeviceInfo& device, std::optional<int> number) {
        // Skips the case with no number to give, a device already numbered and an ignored device;
        // the map stores the device's stable path.
        if (!number || numberOf(device) || isIgnored(device))
            return;
        m_paths[*number - 1] = device.stablePath();
        changed = true;
    };
    // The on-board UARTs first, so that they keep their numbers.
    for (const SerialDeviceInfo& device : devices)
        if (const auto number = device.onBoardComNumber(); number && path(*number).isEmpty())
            give(device, number);
    // lowestFree() is asked afresh for each device, so new devices take consecutive free numbers
    // in list order; once all ten are taken, the rest get none.
    for (const SerialDeviceInfo& device : devices)
        give(device, lowestFree());
    return changed;
}

std::optional<int> PortMap::lowestFree() const {
    for (int number = 1; number <= PortCount; ++number)
        if (m_paths[number - 1].isEmpty())
            return number;
    return std::nullopt;
}
