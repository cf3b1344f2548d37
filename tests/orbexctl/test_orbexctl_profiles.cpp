// dump and restore through the real executable, between two emulators.
#include "OrbexctlRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QStringList on(const DevsimProcess& devsim, QStringList arguments) {
    return QStringList{QStringLiteral("--port"), devsim.slavePath()} + arguments;
}

// The lines a restore reads: every line that is not a comment.
QStringList settingLines(const QString& profile) {
    QStringList lines;
    for (const QString& line : profile.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('#')))
            lines << line;
    return lines;
}

class OrbexctlProfiles : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& text) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(OrbexctlProfiles, DumpThenRestoreMakesTheSecondDeviceEqualInEveryAdjustment) {
    auto source = startDevsim({"--type", "65"});
    auto target = startDevsim({"--type", "65"});
    const QStringList changed{
        "hPos=140",     "vPos=100",          "zhSiz=30",     "blackLevel=70",
        "levelofred=1", "antiflicker=5",     "overscan=1",   "formatimage=2",
        "oasp=2",       "hsmooth=1",         "rgbi=1",       "outsignal=2",
        "glkscp=200",   "alighorgenlock=10", "chgtgensig=1", "genlockwanted=1"};
    ASSERT_EQ(runOrbexctl(on(*source, QStringList{"set"} + changed)).status, 0);

    const OrbexctlRun dump = runOrbexctl(on(*source, {"dump"}));
    ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
    EXPECT_TRUE(
        dump.out.startsWith("# ORBEX device settings\n# model: Orbex Delta (device type 65)\n"));
    EXPECT_EQ(dump.out.count('='), 59);
    for (const QString& setting : changed)
        EXPECT_TRUE(settingLines(dump.out).contains(setting)) << setting.toStdString();
    const QString profile = writeFile("unit.profile", dump.out.toUtf8());

    // A dry run sends nothing and says what would go.
    OrbexctlRun run = runOrbexctl(on(*target, {"restore", "--dry-run", profile}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.outLines().contains("hPos=140 (device: 128)")) << run.out.toStdString();
    EXPECT_EQ(run.outLines().size(), changed.size());
    EXPECT_EQ(runOrbexctl(on(*target, {"get", "hPos"})).outLines(), QStringList({"hPos=128"}));

    run = runOrbexctl(on(*target, {"restore", profile}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines().size(), changed.size()) << run.out.toStdString();

    const OrbexctlRun after = runOrbexctl(on(*target, {"dump"}));
    EXPECT_EQ(settingLines(after.out), settingLines(dump.out));
    // Only what differs is sent: a second restore has nothing to do.
    run = runOrbexctl(on(*target, {"restore", profile}));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

TEST_F(OrbexctlProfiles, GenlockValuesOnTheModelWithoutGenlockAreSkippedWithANote) {
    auto gamma = startDevsim({"--type", "64"});
    const QString profile = writeFile("delta.profile", "hPos=150\nglkscp=200\n");
    const OrbexctlRun run = runOrbexctl(on(*gamma, {"restore", profile}));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.outLines(), QStringList({"hPos=150"}));
    EXPECT_EQ(run.err, "orbexctl: line 2: glkscp skipped: this model has no genlock input\n");
}

TEST_F(OrbexctlProfiles, ABadLineRefusesTheWholeProfileBeforeAnythingIsSent) {
    auto device = startDevsim();
    const QString profile = writeFile("bad.profile", "# x\nhPos=150\nvPos=300\n");
    const OrbexctlRun run = runOrbexctl(on(*device, {"restore", profile}));
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, QStringLiteral("orbexctl: %1: line 3: vPos: the value \"300\" is outside 0 "
                                      "to 255\nTry 'orbexctl --help'.\n")
                           .arg(profile));
    EXPECT_EQ(runOrbexctl(on(*device, {"get", "hPos"})).outLines(), QStringList({"hPos=128"}));
}

TEST_F(OrbexctlProfiles, JsonDumpListsEveryParameterInTableOrder) {
    auto device = startDevsim();
    const OrbexctlRun run = runOrbexctl(on(*device, {"dump", "--json"}));
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(doc["model"].toString(), "Orbex Gamma");
    EXPECT_EQ(doc["deviceType"].toInt(), 64);
    EXPECT_EQ(doc["firmware"].toString(), "1.4");
    const QJsonArray parameters = doc["parameters"].toArray();
    ASSERT_EQ(parameters.size(), 59);
    EXPECT_EQ(parameters[24].toObject()["name"].toString(), "hPos");
    EXPECT_EQ(parameters[24].toObject()["key"].toString(), "HP");
    EXPECT_EQ(parameters[24].toObject()["value"].toInt(), 128);
    EXPECT_TRUE(parameters[24].toObject()["restored"].toBool());
    EXPECT_FALSE(parameters[53].toObject()["restored"].toBool()); // genlock on type 64
}

} // namespace
