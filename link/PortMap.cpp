#include "PortMap.h"

#include "NetworkLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Far more than ten lines of paths need; a bigger file is not a port map.
constexpr qint64 SizeLimit = 64 * 1024;

// The file trims its lines, so a path with blanks at its end would not read back.
// A network line's name counts as a path when well formed.
bool isSoundPath(const QString& path) {
    if (NetworkLine::isNetworkName(path))
        return NetworkLine::nameProblem(path).isEmpty();
    if (!path.startsWith(QLatin1Char('/')) || path.trimmed() != path)
        return false;
    return std::none_of(path.cbegin(), path.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

PortMap::PortMap(QString filePath) : m_filePath(std::move(filePath)) {}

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

void PortMap::load() {
    m_paths = {};
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Port map %s ignored: %s", qPrintable(m_filePath), qPrintable(file.errorString()));
        return;
    }
    if (file.size() > SizeLimit) {
        qWarning("Port map %s ignored: larger than %lld bytes", qPrintable(m_filePath), SizeLimit);
        return;
    }
    static const QRegularExpression entry(QStringLiteral(R"(^com([0-9]{1,2})\s*=\s*(.+)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QList<QByteArray> lines = file.read(SizeLimit).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        const QString path = match.captured(2).trimmed();
        const char* problem = nullptr;
        if (number < 1 || number > PortCount)
            problem = "not a comN=PATH line with N from 1 to 10";
        else if (!isSoundPath(path))
            problem = NetworkLine::isNetworkName(path) ? "not a tcp:// or rfc2217:// HOST:PORT name"
                                                       : "the path is not absolute";
        else if (!m_paths[number - 1].isEmpty())
            problem = "the number is given twice";
        else if (std::find(m_paths.cbegin(), m_paths.cend(), path) != m_paths.cend())
            problem = "the path has a number already";
        if (problem) {
            qWarning("Port map %s, line %lld ignored: %s", qPrintable(m_filePath), i + 1, problem);
            continue;
        }
        m_paths[number - 1] = path;
    }
}

bool PortMap::save() const {
    QDir().mkpath(QFileInfo(m_filePath).path());
    QByteArray text("# COM numbers of the serial devices: comN=PATH\n");
    for (int number = 1; number <= PortCount; ++number)
        if (!m_paths[number - 1].isEmpty())
            text += "com" + QByteArray::number(number) + '=' + m_paths[number - 1].toUtf8() + '\n';
    QSaveFile file(m_filePath);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    qWarning("Cannot write the port map %s: %s", qPrintable(m_filePath),
             qPrintable(file.errorString()));
    return false;
}

QString PortMap::path(int number) const {
    if (number < 1 || number > PortCount)
        return {};
    return m_paths[number - 1];
}

std::optional<int> PortMap::numberOf(const SerialDeviceInfo& device) const {
    for (int number = 1; number <= PortCount; ++number)
        if (!m_paths[number - 1].isEmpty() && device.matches(m_paths[number - 1]))
            return number;
    return std::nullopt;
}

void PortMap::assign(int number, const QString& path) {
    if (number < 1 || number > PortCount || !isSoundPath(path))
        return;
    for (QString& held : m_paths)
        if (held == path)
            held.clear();
    m_paths[number - 1] = path;
}

void PortMap::free(int number) {
    if (number >= 1 && number <= PortCount)
        m_paths[number - 1].clear();
}

bool PortMap::assignNewDevices(const QList<SerialDeviceInfo>& devices) {
    bool changed = false;
    auto give = [&](const SerialDeviceInfo& device, std::optional<int> number) {
        if (!number || numberOf(device))
            return;
        m_paths[*number - 1] = device.stablePath();
        changed = true;
    };
    // The on-board UARTs first, so that they keep their numbers.
    for (const SerialDeviceInfo& device : devices)
        if (const auto number = device.onBoardComNumber(); number && path(*number).isEmpty())
            give(device, number);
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
