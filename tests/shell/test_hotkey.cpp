// SPDX-License-Identifier: GPL-3.0-or-later
// The debug console's hot key, Ctrl+Insert: armed by mouse movement over the
// status bar, disarmed by the next tick that finds the pointer elsewhere.
// Offscreen it works within the program's windows; under X11 (run by
// with-xvfb.sh) it is grabbed on the root window and pressed with xdotool.
#include "Debug.h"
#include "GlobalHotKey.h"
#include "ShellFixture.h"
#include "Wait.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

class HotKey : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        createForm();
        Form_debug = new TForm_debug(form->Orbex_D);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        delete Form_debug;
        Form_debug = nullptr;
        ShellFixture::TearDown();
    }

    void hoverStatusBar() {
        const QPoint inside(form->StatusBar->width() / 2, form->StatusBar->height() / 2);
        const QPoint global = form->StatusBar->mapToGlobal(inside);
        // A move to where the pointer already is is no move: come from elsewhere.
        if (onX11()) {
            moveX11Pointer(QPoint(0, 0));
            pumpEvents(100); // two queued moves would be merged into one
            moveX11Pointer(global);
        } else {
            QCursor::setPos(global);
            QTest::mouseMove(form->windowHandle(), QPoint(1, 1));
            QTest::mouseMove(form->windowHandle(), form->mapFromGlobal(global));
        }
    }

    void leaveStatusBar() {
        const QPoint away = form->PageControl1->mapToGlobal(form->PageControl1->rect().center());
        if (onX11())
            moveX11Pointer(away);
        else
            QCursor::setPos(away);
    }

    static void moveX11Pointer(const QPoint& p) {
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
    }

    static void xdotool(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(tool.waitForFinished(10000)) << "xdotool did not run";
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    // Ctrl+Insert as the user presses it: through the X server under X11,
    // into the window offscreen.
    void pressCtrlInsert() {
        if (onX11())
            xdotool({"key", "ctrl+Insert"});
        else
            QTest::keyClick(form->windowHandle(), Qt::Key_Insert, Qt::ControlModifier);
    }

    bool consoleOpensWithin(int ms) {
        return waitFor([] { return Form_debug->isVisible(); }, ms);
    }
};

TEST_F(HotKey, StartsDisarmedAsCtrlInsert) {
    ASSERT_NE(form->DebugHotKey, nullptr);
    EXPECT_EQ(form->DebugHotKey->HotKey(), 16429);
    EXPECT_FALSE(form->DebugHotKey->Active());
    pressCtrlInsert();
    EXPECT_FALSE(consoleOpensWithin(500));
}

TEST_F(HotKey, HoveringTheStatusBarArmsIt) {
    hoverStatusBar();
    EXPECT_TRUE(waitFor([&] { return form->DebugHotKey->Active(); }, 5000));
    EXPECT_EQ(form->DebugHotKey->isGrabbedGlobally(), onX11());
    // The tick keeps it armed while the pointer rests there.
    form->Timer1Timer();
    EXPECT_TRUE(form->DebugHotKey->Active());
    pressCtrlInsert();
    EXPECT_TRUE(consoleOpensWithin(5000));
}

TEST_F(HotKey, TheNextTickAwayFromTheStatusBarDisarmsIt) {
    hoverStatusBar();
    ASSERT_TRUE(waitFor([&] { return form->DebugHotKey->Active(); }, 5000));
    leaveStatusBar();
    form->Timer1Timer();
    EXPECT_FALSE(form->DebugHotKey->Active());
    EXPECT_FALSE(form->DebugHotKey->isGrabbedGlobally());
    pressCtrlInsert();
    EXPECT_FALSE(consoleOpensWithin(500));
}

TEST_F(HotKey, OtherKeysDoNothing) {
    hoverStatusBar();
    ASSERT_TRUE(waitFor([&] { return form->DebugHotKey->Active(); }, 5000));
    if (onX11()) {
        xdotool({"key", "Insert"});
        xdotool({"key", "ctrl+shift+Insert"});
    } else {
        QTest::keyClick(form->windowHandle(), Qt::Key_Insert);
        QTest::keyClick(form->windowHandle(), Qt::Key_Insert,
                        Qt::ControlModifier | Qt::ShiftModifier);
    }
    EXPECT_FALSE(consoleOpensWithin(500));
}

// ---- X11 only ----------------------------------------------------------------

class HotKeyX11 : public HotKey {
protected:
    void SetUp() override {
        if (!onX11())
            GTEST_SKIP() << "needs an X server (run by test_hotkey_xvfb)";
        HotKey::SetUp();
    }
};

// Desktop-wide: the program's window need not have the focus.
TEST_F(HotKeyX11, WorksWhileTheWindowIsNotFocused) {
    hoverStatusBar();
    ASSERT_TRUE(waitFor([&] { return form->DebugHotKey->Active(); }, 5000));
    form->showMinimized();
    QCoreApplication::processEvents();
    pressCtrlInsert();
    EXPECT_TRUE(consoleOpensWithin(5000));
}

TEST_F(HotKeyX11, WorksWithNumLockOn) {
    hoverStatusBar();
    ASSERT_TRUE(waitFor([&] { return form->DebugHotKey->Active(); }, 5000));
    xdotool({"key", "Num_Lock"});
    pressCtrlInsert();
    xdotool({"key", "Num_Lock"});
    EXPECT_TRUE(consoleOpensWithin(5000));
}

// Another program holding Ctrl+Insert: no desktop-wide grab, but the key
// still works inside this program.
TEST_F(HotKeyX11, FallsBackWhenAnotherProgramHoldsTheKey) {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, 0xff63); // Insert
    ASSERT_NE(codes, nullptr);
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL, codes[0],
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    free(codes);
    xcb_key_symbols_free(syms);

    form->DebugHotKey->setActive(true);
    EXPECT_FALSE(form->DebugHotKey->isGrabbedGlobally());
    form->activateWindow();
    QTest::keyClick(form->windowHandle(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(consoleOpensWithin(5000));
    xcb_disconnect(other);
}

} // namespace
