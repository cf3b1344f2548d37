// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a unit of the real service, with orbexctl as another
// client of the same unit.
#include "OrbexctlRun.h"
#include "OrbexdRun.h"
#include "ShellFixture.h"

#include <QScrollBar>

namespace {

// The window's port COM1 names unit a of a service on an emulated unit.
class WindowThroughTheService : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(m_unit.start());
        m_service.writeConfig(
            "[service]\ntcp-port = 0\n[unit a]\nline = " + m_unit.slavePath().toUtf8() + "\n");
        ASSERT_TRUE(m_service.start()) << m_service.errors().toStdString();
        qputenv("ORBEXD_SOCKET", QFile::encodeName(m_service.socketPath()));
        setPortPath(1, QStringLiteral("orbexd:a"));
    }
    void TearDown() override {
        ShellFixture::TearDown();
        qunsetenv("ORBEXD_SOCKET");
    }

    DevsimProcess m_unit;
    OrbexdRun m_service;
};

} // namespace

TEST_F(WindowThroughTheService, ShowsTheUnitConnectedAndFollowsAnotherClientsChange) {
    TForm1& f = createForm();
    // The window's own clocks run, as in the program.
    f.Timer1->start();
    f.Timer2->start();
    ASSERT_TRUE(waitFor([&] { return panelText(1) == QLatin1String("Device connected"); }, 30000))
        << panelText(1).toStdString();
    auto* bar = f.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitFor([&] { return bar->value() == 128; }, 30000)) << bar->value();

    const OrbexctlRun set = runOrbexctl({"--port", "orbexd:a", "set", "hPos=140"});
    ASSERT_EQ(set.status, 0) << qPrintable(set.err);
    EXPECT_TRUE(waitFor([&] { return bar->value() == 140; }, 30000)) << bar->value();
    EXPECT_EQ(panelText(1), QStringLiteral("Device connected"));
}
