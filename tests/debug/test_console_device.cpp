// SPDX-License-Identifier: GPL-3.0-or-later
// The console's tools against the emulated device: what they send comes back
// as the device's replies in the log.
#include "ConsoleFixture.h"
#include "DevsimProcess.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

constexpr int ReplyMs = 10000;

class ConsoleDevice : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ASSERT_TRUE(device.start());
        driver.setPortName(device.slavePath());
        ASSERT_EQ(driver.PortName(), device.slavePath());
        console().show();
        // The device is known once it has reported its parameters.
        ASSERT_TRUE(waitFor([this] { return logged(QStringLiteral("HP128")) >= 0; }, ReplyMs));
    }

    // Index of the last log line that begins with the text followed by the
    // three blanks of the log's views; -1 if none.
    int logged(const QString& reply) {
        return int(logLines().lastIndexOf(QRegularExpression(
            QStringLiteral("^") + QRegularExpression::escape(reply) + QStringLiteral("   .*"))));
    }

    bool replyLogged(const QString& reply) {
        return waitFor([&] { return logged(reply) >= 0; }, ReplyMs);
    }

    DevsimProcess device;
};

TEST_F(ConsoleDevice, ScriptLinesReachTheDeviceInOrder) {
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("framing.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("140h\r\n\r\n20v\r\n141h\r\n");
    file.close();
    console().LoadScript(path);
    ASSERT_TRUE(replyLogged(QStringLiteral("HP141")));
    const int first = logged(QStringLiteral("HP140"));
    const int second = logged(QStringLiteral("VP20"));
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_GT(logged(QStringLiteral("HP141")), second);
    EXPECT_TRUE(waitFor([this] { return !console().transfer_timer->isActive(); }, ReplyMs));
    EXPECT_EQ(driver.hPos(), 141u);
}

TEST_F(ConsoleDevice, EditedValueGoesBackWithItsCommandCode) {
    ASSERT_TRUE(console().Memo_recu->find(QStringLiteral("HP128")));
    QTest::mouseClick(console().BitBtn_Operation_logique, Qt::LeftButton);
    QTest::mouseClick(console().Edit[15], Qt::LeftButton); // 128 becomes 129
    QTest::mouseClick(console().Button_envoie, Qt::LeftButton);
    ASSERT_TRUE(replyLogged(QStringLiteral("HP129")));
    EXPECT_EQ(logLines().at(logged(QStringLiteral("HP129"))),
              QStringLiteral("HP129   0081h   0000.0000.1000.0001b"));
    EXPECT_EQ(driver.hPos(), 129u);
}

TEST_F(ConsoleDevice, QuickButtonSendsItsCommand) {
    console().BitBtn_ADBG[0]->setToolTip(QStringLiteral("100v"));
    QTest::mouseClick(console().BitBtn_ADBG[0], Qt::LeftButton);
    EXPECT_TRUE(replyLogged(QStringLiteral("VP100")));
    EXPECT_EQ(driver.vPos(), 100u);
}

} // namespace
