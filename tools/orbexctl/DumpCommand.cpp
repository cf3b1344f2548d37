// dump: every parameter as a profile, or as JSON.
#include "Commands.h"
#include "DeviceSession.h"
#include "DeviceText.h"
#include "ExitStatus.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray json(const Profile::Values& values, const QDateTime& when) {
    const quint32 type = values[ParameterIndex::deviceType];
    QJsonArray parameters;
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        parameters.append(QJsonObject{
            {QStringLiteral("name"), CommandTable::propertyName(i)},
            {QStringLiteral("key"), QString::fromLatin1(CommandTable::replyKey(i))},
            {QStringLiteral("value"), qint64(values[static_cast<std::size_t>(i)])},
            {QStringLiteral("restored"), ParameterSettings::restoredOn(i, type)},
        });
    const QJsonObject document{
        {QStringLiteral("model"), DeviceText::modelName(type)},
        {QStringLiteral("deviceType"), qint64(type)},
        {QStringLiteral("firmware"), DeviceText::firmwareVersion(values[ParameterIndex::VERUPD])},
        {QStringLiteral("date"), when.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("parameters"), parameters},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

} // namespace

PortWork prepareDump(const Invocation& invocation) {
    if (!invocation.arguments.isEmpty())
        throw UsageError(QStringLiteral("dump takes no arguments"));
    const bool asJson = invocation.json;
    return {[asJson](DeviceSession& session) {
        // Written whole, only once the device has reported everything.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray text =
            asJson ? json(session.values(), now) : Profile::write(session.values(), now);
        for (const QByteArray& line : text.trimmed().split('\n'))
            session.print(QString::fromUtf8(line));
        session.finish(ExitStatus::Done);
    }};
}
