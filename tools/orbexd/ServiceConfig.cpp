// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceConfig.h"

#include "NameValue.h"
#include "NetworkLine.h"
#include "PortMap.h"
#include "PortResolver.h"
#include "TextFile.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ServiceConfig", text);
}

// A whole number from `low` to `high`, or why not.
int numberIn(const QString& text, int low, int high) {
    // toInt accepts a leading sign, so the digit test refuses "+5" and "-1". `ok` refuses digits
    // that overflow an int. numberIn("70000", 0, 65535) throws.
    bool ok = false;
    const int n = text.toInt(&ok);
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!digits || !ok || n < low || n > high)
        throw NameValue::Error(tr("%1 is not a whole number from %2 to %3")
                                   .arg(NameValue::quoted(text))
                                   .arg(low)
                                   .arg(high));
    return n;
}

// Why a unit's line will not do for this service; empty when it will.
QString lineProblem(const QString& line, ServiceConfig::Scope scope) {
    if (line.isEmpty())
        return tr("the line is empty");
    // A network name's problem can span several lines joined by '\r'. Turning them into blanks
    // keeps the report on one line.
    if (NetworkLine::isNetworkName(line))
        return NetworkLine::nameProblem(line).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // COM numbers are checked after network names and before paths.
    if (const auto number = PortResolver::comNumber(line)) {
        if (scope == ServiceConfig::Scope::System)
            return tr("%1: COM numbers are for a user's service (the system service has no port "
                      "map); write the device's path")
                .arg(line);
        // COM numbers outside 1..PortMap::PortCount are refused even in a user's service.
        if (*number < 1 || *number > PortMap::PortCount)
            return tr("%1: COM numbers go from 1 to %2").arg(line).arg(PortMap::PortCount);
        return {};
    }
    // Anything else must be an absolute path, so "ttyUSB0" without "/dev/" is refused.
    if (!line.startsWith(QLatin1Char('/')))
        return tr("%1 is not a serial path (/dev/...), tcp://HOST:PORT or rfc2217://HOST:PORT")
            .arg(NameValue::quoted(line));
    return {};
}

// A line without its comment: "#" at the start or behind a blank.
QString withoutComment(const QString& text) {
    // "#" starts a comment only at the start or after a blank or tab, so "a#b" keeps its "#" and
    // "max-clients = 8 # few" becomes "max-clients = 8".
    static const QRegularExpression comment(QStringLiteral("(^|[ \t])#.*$"));
    return QString(text).remove(comment).trimmed();
}

// Takes lines in order while tracking the current section, the keys set in it and the unit being
// built. finish() must follow the last line, or the last unit is never stored.
class Reader {
public:
    Reader(QString fileName, ServiceConfig::Scope scope, ServiceConfig& config)
        : m_fileName(std::move(fileName)), m_scope(scope), m_config(config) {}

    void readLine(int number, const QString& raw) {
        const QString text = withoutComment(raw);
        if (text.isEmpty())
            return;
        // Any NameValue::Error becomes a problem on this line. Inside a unit it also marks the
        // unit bad, so endUnit() drops the unit whole.
        try {
            if (text.startsWith(QLatin1Char('[')))
                beginSection(number, text);
            else
                setting(text);
        } catch (const NameValue::Error& e) {
            problem(number, e.message());
            if (m_unit)
                m_unitBad = true;
        }
    }

    void finish() { endUnit(); }

private:
    enum class Section { None, Bad, Service, Unit };

    void problem(int line, const QString& what) {
        m_config.problems << QStringLiteral("%1:%2: %3").arg(m_fileName).arg(line).arg(what);
    }

    void beginSection(int number, const QString& text) {
        // The previous unit is closed before anything here can throw. A failing header therefore
        // never marks the earlier unit bad.
        endUnit();
        m_section = Section::Bad; // a bad header's settings go with it, unsaid
        m_keys.clear();
        // Blanks are allowed inside the brackets. "[unit a b]" has three words and fails to match.
        static const QRegularExpression header(
            QStringLiteral("^\\[\\s*(\\S+)(?:\\s+(\\S+))?\\s*\\]$"));
        const QRegularExpressionMatch match = header.match(text);
        const QString kind = match.captured(1);
        const QString name = match.captured(2);
        if (match.hasMatch() && kind == QLatin1String("service") && name.isEmpty()) {
            m_section = Section::Service;
            return;
        }
        if (!match.hasMatch() || kind != QLatin1String("unit") || name.isEmpty())
            throw NameValue::Error(
                tr("%1 is not [service] or [unit NAME]").arg(NameValue::quoted(text)));
        if (!isUnitName(name))
            throw NameValue::Error(tr("the unit name %1 is not 1 to 32 letters, digits and -")
                                       .arg(NameValue::quoted(name)));
        // The first header's line number stays recorded. A duplicate leaves the section Bad, so
        // its settings are skipped without more problems.
        if (const auto first = m_unitLines.constFind(name); first != m_unitLines.cend())
            throw NameValue::Error(
                tr("unit %1 is named twice (first on line %2)").arg(name).arg(*first));
        m_unitLines.insert(name, number);
        m_section = Section::Unit;
        // The header's line number is kept for the "has no line" problem.
        m_unit = UnitConfig{name, {}, {}, number};
        m_unitBad = false;
    }

    void endUnit() {
        if (!m_unit)
            return;
        // A bad unit is dropped without a second message. A good unit without a line gets one
        // problem at its header.
        if (!m_unitBad && m_unit->line.isEmpty())
            problem(m_unit->lineNumber, tr("unit %1 has no line").arg(m_unit->name));
        else if (!m_unitBad)
            m_config.units << *m_unit;
        m_unit.reset();
    }

    void setting(const QString& text) {
        const auto [name, value] = NameValue::split(text);
        if (m_section == Section::Bad)
            return;
        if (m_section == Section::None)
            throw NameValue::Error(tr("%1 stands outside [service] and [unit NAME]").arg(name));
        // m_keys is cleared at each header, so a name may recur across sections but not within
        // one.
        if (m_keys.contains(name))
            throw NameValue::Error(tr("%1 is given twice in this section").arg(name));
        const auto& table = m_section == Section::Service ? serviceSettings() : unitSettings();
        const auto setter = table.constFind(name);
        if (setter == table.cend())
            throw NameValue::Error(tr("unknown setting %1").arg(NameValue::quoted(name)));
        // The key is recorded before the setter runs. A second "line" after a rejected first one
        // is reported as given twice, not checked again.
        m_keys.insert(name);
        (*setter)(*this, value);
    }

    using Setter = std::function<void(Reader&, const QString& value)>;

    static const QHash<QString, Setter>& serviceSettings() {
        // This is a function-local static, built once on first use and shared by every Reader.
        static const QHash<QString, Setter> table{
            {QStringLiteral("writers"),
             [](Reader& r, const QString& v) {
                 // "alice, @dialout,,bob" gives alice, @dialout and bob. SkipEmptyParts drops ",,"
                 // and the trim test drops " , ".
                 QStringList names;
                 for (const QString& name : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
                     if (!name.trimmed().isEmpty())
                         names << name.trimmed();
                 r.m_config.writers = names;
             }},
            {QStringLiteral("audit-log"),
             [](Reader& r, const QString& v) { r.m_config.auditLog = v; }},
            {QStringLiteral("max-clients"),
             [](Reader& r, const QString& v) { r.m_config.maxClients = numberIn(v, 1, 1000); }},
            {QStringLiteral("tcp-port"),
             [](Reader& r, const QString& v) { r.m_config.tcpPort = numberIn(v, 0, 65535); }},
        };
        return table;
    }

    static const QHash<QString, Setter>& unitSettings() {
        // Unit setters run only in a Unit section, where m_unit is always set.
        static const QHash<QString, Setter> table{
            {QStringLiteral("line"),
             [](Reader& r, const QString& v) {
                 // A rejected line throws before assignment, so the unit's line stays empty and
                 // readLine() marks the unit bad.
                 if (const QString why = lineProblem(v, r.m_scope); !why.isEmpty())
                     throw NameValue::Error(why);
                 r.m_unit->line = v;
             }},
            {QStringLiteral("description"),
             [](Reader& r, const QString& v) { r.m_unit->description = v; }},
        };
        return table;
    }

    QString m_fileName;
    ServiceConfig::Scope m_scope;
    ServiceConfig& m_config;
    Section m_section = Section::None;
    QSet<QString> m_keys; // of the current section
    std::optional<UnitConfig> m_unit;
    bool m_unitBad = false;
    // Unlike m_keys, this spans the whole file.
    QHash<QString, int> m_unitLines; // name -> line of its header
};

} // namespace

bool isUnitName(const QString& name) {
    // "pump-1" passes, while "pump_1" and a 33-character name fail.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{1,32}$"));
    return pattern.match(name).hasMatch();
}

ServiceConfig ServiceConfig::parse(const QString& fileName, const QByteArray& text, Scope scope) {
    ServiceConfig config;
    // The scope's default is set before parsing. A file without tcp-port listens on it, and
    // "tcp-port = 0" turns TCP off.
    config.tcpPort = defaultTcpPort(scope);
    Reader reader(fileName, scope, config);
    // Splitting on '\n' and chopping '\r' reads CRLF files the same way. Line numbers start at 1.
    // A final newline yields an empty last line, which is skipped.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        reader.readLine(int(i + 1), QString::fromUtf8(line));
    }
    reader.finish();
    return config;
}

ServiceConfig ServiceConfig::read(const QString& fileName, Scope scope) {
    const TextFile::Contents contents = TextFile::read(fileName);
    // A truncated read counts as a failure: nothing is parsed, and only the size problem is
    // reported. The defaults match those of an empty file.
    if (!contents.ok() || contents.truncated) {
        ServiceConfig config;
        config.tcpPort = defaultTcpPort(scope);
        config.problems << QStringLiteral("%1: %2").arg(
            fileName, contents.ok() ? TextFile::tooLarge() : contents.error);
        return config;
    }
    return parse(fileName, contents.bytes, scope);
}
