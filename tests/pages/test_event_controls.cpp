// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadioButton.h"
#include "RadioDriver.h"
#include "RadioGroup.h"
#include "ScrollBar.h"
#include "ScrollBarDriver.h"
#include "Wait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Tests how the scroll bar, the radio button and the radio group report user input, as opposed to
// changes made from code. Simulated mouse, key and wheel input drives each control, and its
// handler records what it receives. In the scroll bar tests, each OnScroll call is stored as a
// ScrollCall in the fixture's shared calls vector, and each test compares that vector with the
// exact sequence it expects. Key tests wait after a release because the end event for a key comes
// later than the key itself. The radio tests count OnClick calls to show that only user clicks
// raise them, and that every user click does, even on the choice already made.
struct ScrollCall {
    TScrollCode code;
    int pos;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of calls, element by element and
    // in order.
    bool operator==(const ScrollCall&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so a failed comparison prints readable
// {code,pos} pairs, with the code as a plain integer, instead of raw bytes.
void PrintTo(const ScrollCall& c, std::ostream* os) {
    *os << "{" << int(c.code) << "," << c.pos << "}";
}

// A bar as the forms use it: 0..255, steps 1 and 10, at 128.
class ScrollBarTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for every test, so each test starts from a fresh bar at 128 with
    // an empty calls list.
    void SetUp() override {
        // The window is the Qt parent and deletes the bar, so the test never frees it.
        bar = new TScrollBar(Qt::Horizontal, &window);
        // The size leaves room for both arrows, the trough and the thumb, so the drivers can hit
        // each part separately.
        bar->setGeometry(10, 10, 121, 21);
        bar->setMax(255);
        // Page steps move by this amount: a trough click from 128 lands on 138.
        bar->setLargeChange(10);
        bar->setPosition(128);
        // The handler records pos as it is handed in, and pos is taken by reference, so a handler
        // that writes to it changes where the bar ends (see ThePositionTheHandlerLeavesIsTaken).
        bar->OnScroll = [this](QObject* sender, TScrollCode code, int& pos) {
            EXPECT_EQ(sender, bar);
            calls.push_back({code, pos});
        };
        // The bar must be on screen to have real part rectangles and to receive the simulated
        // mouse and key events.
        window.show();
    }

    QWidget window;
    TScrollBar* bar = nullptr;
    // Calls are appended in the order they are raised, and tests clear the list between actions.
    std::vector<ScrollCall> calls;
};

// One click on the arrow steps by one line and then ends at the release, both reported at the new
// position: 128 + 1 = 129.
TEST_F(ScrollBarTest, ArrowClickIsALineEventThenAnEndEvent) {
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scLineDown, 129}, {scEndScroll, 129}}));
    EXPECT_EQ(bar->Position(), 129);

    calls.clear();
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scLineUp, 128}, {scEndScroll, 128}}));
}

// A trough click steps by the large change: 128 + 10 = 138, then back down to 128.
TEST_F(ScrollBarTest, TroughClickIsAPageEventThenAnEndEvent) {
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scPageDown, 138}, {scEndScroll, 138}}));

    calls.clear();
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scPageUp, 128}, {scEndScroll, 128}}));
}

TEST_F(ScrollBarTest, DragTracksEveryMoveThenPositionAndEndAtTheRelease) {
    ScrollBarDriver::dragThumb(bar, 4, 3);

    // At least one track call, plus the position call and the end call at the release.
    ASSERT_GE(calls.size(), 3u);
    const int final = bar->Position();
    EXPECT_GT(final, 128);
    // Every call except the last two must be a track call.
    const std::size_t tracks = calls.size() - 2;
    int previous = 128;
    // Each track must lie strictly above the one before it, starting from 128, so the thumb moved
    // forward on every move and the last track already equals the final position.
    for (std::size_t i = 0; i < tracks; ++i) {
        EXPECT_EQ(calls[i].code, scTrack);
        EXPECT_GT(calls[i].pos, previous);
        previous = calls[i].pos;
    }
    EXPECT_EQ(previous, final);
    EXPECT_EQ(calls[tracks], (ScrollCall{scPosition, final}));
    EXPECT_EQ(calls[tracks + 1], (ScrollCall{scEndScroll, final}));
}

// Only the left button acts; the middle and right buttons neither jump the
// thumb nor raise anything, on any part of the bar.
TEST_F(ScrollBarTest, OtherButtonsThanTheLeftDoNothing) {
    // Two buttons times four parts makes eight clicks, none of which may move the bar or call the
    // handler.
    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton})
        for (const QStyle::SubControl part :
             {QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarSlider,
              QStyle::SC_ScrollBarAddLine}) {
            QTest::mouseClick(bar, button, Qt::NoModifier,
                              ScrollBarDriver::partRect(bar, part).center());
            // The streamed values name the failing button and part.
            EXPECT_EQ(bar->Position(), 128) << int(button) << " on " << int(part);
        }
    EXPECT_TRUE(calls.empty());
}

// The handler moves pos to 200 on every event except the end. The arrow click would give 129 but
// ends at 200, and Left would give 199 but is pulled back to 200.
TEST_F(ScrollBarTest, ThePositionTheHandlerLeavesIsTaken) {
    bar->OnScroll = [](QObject*, TScrollCode code, int& pos) {
        if (code != scEndScroll)
            pos = 200;
    };
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(bar->Position(), 200);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(bar->Position(), 200);
}

// Values from code are clamped into 0..255 without calling OnScroll: 300 becomes 255 and -4
// becomes 0.
TEST_F(ScrollBarTest, SettingThePositionFromCodeRaisesNothingAndClamps) {
    bar->setPosition(300);
    EXPECT_EQ(bar->Position(), 255);
    bar->setPosition(-4);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ScrollBarTest, TheWheelDoesNotMoveTheBar) {
    // One wheel notch (-120) is sent straight to the bar, yet the bar stays at 128 and reports
    // nothing.
    QWheelEvent wheel(QPointF(20, 10), bar->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(bar->Position(), 128);
    EXPECT_TRUE(calls.empty());
}

// One key case: the bar's orientation, the key, and the code and position expected from 128.
struct KeyCase {
    Qt::Orientation orientation;
    Qt::Key key;
    TScrollCode code;
    int pos;
};

class ScrollBarKeys : public ScrollBarTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScrollBarKeys, AKeyIsItsEventThenAnEndEventAtTheRelease) {
    const KeyCase c = GetParam();
    // The orientation is set per case because a vertical bar is driven with Up and Down, and a
    // horizontal one with Left and Right.
    bar->setOrientation(c.orientation);
    QTest::keyPress(bar, c.key);
    // The press alone gives only the step; the end must not come yet.
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{c.code, c.pos}}));
    QTest::keyRelease(bar, c.key);
    // The end arrives after the release, not within it, so the test polls until the second call
    // appears.
    ASSERT_TRUE(waitFor([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{c.code, c.pos}, {scEndScroll, c.pos}}));
    EXPECT_EQ(bar->Position(), c.pos);
}

// Arrows step by 1 (129 or 127), page keys by 10 (138 or 118), and Home and End jump to 0 and 255.
INSTANTIATE_TEST_SUITE_P(Keys, ScrollBarKeys,
                         ::testing::Values(KeyCase{Qt::Horizontal, Qt::Key_Right, scLineDown, 129},
                                           KeyCase{Qt::Horizontal, Qt::Key_Left, scLineUp, 127},
                                           KeyCase{Qt::Vertical, Qt::Key_Down, scLineDown, 129},
                                           KeyCase{Qt::Vertical, Qt::Key_Up, scLineUp, 127},
                                           KeyCase{Qt::Horizontal, Qt::Key_PageDown, scPageDown,
                                                   138},
                                           KeyCase{Qt::Horizontal, Qt::Key_PageUp, scPageUp, 118},
                                           KeyCase{Qt::Horizontal, Qt::Key_Home, scTop, 0},
                                           KeyCase{Qt::Vertical, Qt::Key_End, scBottom, 255}));

// At 255, PageDown cannot move the bar but still raises scPageDown and an end, both at 255.
TEST_F(ScrollBarTest, KeysStopAtTheEndsAndStillReport) {
    bar->setPosition(255);
    QTest::keyClick(bar, Qt::Key_PageDown);
    ASSERT_TRUE(waitFor([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scPageDown, 255}, {scEndScroll, 255}}));
}

// A held key: X's auto-repeat gives a release before each repeated press,
// marked as a repeat when Qt sees the press already queued and unmarked when
// it does not. Either way the key steps once per press and ends once, at the
// real release.
class HeldKey : public ScrollBarTest, public ::testing::WithParamInterface<bool> {};

// The parameter chooses whether the repeated releases and presses carry Qt's auto-repeat flag.
TEST_P(HeldKey, StepsOncePerPressAndEndsOnceAtTheRealRelease) {
    const bool markedAsRepeat = GetParam();
    constexpr int Steps = 20;
    // sendEvent delivers each key event at once, so the handler has run before the next one is
    // built.
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent key(type, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(bar, &key);
    };
    // One first press, then 19 release and press pairs, then the real release: 20 presses in all.
    send(QEvent::KeyPress, false);
    for (int i = 1; i < Steps; ++i) {
        send(QEvent::KeyRelease, markedAsRepeat);
        send(QEvent::KeyPress, markedAsRepeat);
    }
    send(QEvent::KeyRelease, false);
    // Twenty steps plus one end makes 21 calls.
    ASSERT_TRUE(waitFor([&] { return calls.size() > Steps; }));
    pumpEvents(200); // nothing more may follow
    std::vector<ScrollCall> expected;
    // The steps go 129..148, and the single end comes at 148.
    for (int i = 1; i <= Steps; ++i)
        expected.push_back({scLineDown, 128 + i});
    expected.push_back({scEndScroll, 128 + Steps});
    EXPECT_EQ(calls, expected);
}

// Bool() runs the test with false and with true, and the name generator turns these into Unmarked
// and Marked.
INSTANTIATE_TEST_SUITE_P(Releases, HeldKey, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Marked" : "Unmarked"; });

// A key's end waits for a possible repeat; a mouse press or the focus
// leaving ends it at once, before anything else happens.
TEST_F(ScrollBarTest, AKeysEndComesBeforeTheNextMouseAction) {
    // keyClick presses and releases, but the key's end is still pending when the mouse clicks. The
    // expected order shows that the end comes out at 129 before the mouse's own step to 130.
    QTest::keyClick(bar, Qt::Key_Right);
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(calls,
              (std::vector<ScrollCall>{
                  {scLineDown, 129}, {scEndScroll, 129}, {scLineDown, 130}, {scEndScroll, 130}}));
}

// Two radio buttons share one parent, and each has its own click counter.
class RadioButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            buttons[i] = new TLMDRadioButton(QStringLiteral("b%1").arg(i), &box);
            buttons[i]->setGeometry(0, 30 * i, 80, 20);
            // i is captured by value so each handler checks and counts only its own button.
            buttons[i]->OnClick = [this, i](QObject* sender) {
                EXPECT_EQ(sender, buttons[i]);
                ++clicks[i];
            };
        }
        box.show();
    }
    QWidget box;
    TLMDRadioButton* buttons[2] = {};
    int clicks[2] = {0, 0};
};

// What a device reports is only shown: checking from code clicks nothing.
TEST_F(RadioButtonTest, CheckingFromCodeClicksNothing) {
    // Once button 1 is checked, button 0 reads unchecked, so the siblings behave as one exclusive
    // set.
    buttons[0]->setChecked(true);
    buttons[1]->setChecked(true);
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_EQ(clicks[0], 0);
    EXPECT_EQ(clicks[1], 0);
}

// Every user click is a click, also on the checked button: the handler
// decides whether it changes anything.
TEST_F(RadioButtonTest, EveryUserClickClicks) {
    // The second click lands on the button that is already checked and must still count.
    RadioDriver::clickIndicator(buttons[1]);
    RadioDriver::clickIndicator(buttons[1]);
    EXPECT_EQ(clicks[1], 2);
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_EQ(clicks[0], 0);
}

// Each case gives the item chosen at start, the index written, and the index expected afterwards.
struct GroupCase {
    int start;
    int written;
    int index;
};

class RadioGroupIndex : public ::testing::TestWithParam<GroupCase> {};

TEST_P(RadioGroupIndex, SettingTheIndexChoosesTheItemAndClicksNothing) {
    const GroupCase c = GetParam();
    TRadioGroup group(QStringLiteral("Group"));
    group.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The start index is set before the handler is attached, so only the written index is under
    // test.
    group.setItemIndex(c.start);
    int clicks = 0;
    group.OnClick = [&](QObject*) { ++clicks; };

    group.setItemIndex(c.written);

    EXPECT_EQ(group.ItemIndex(), c.index);
    EXPECT_EQ(clicks, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group.button(i)->isChecked(), i == c.index) << i;
}

// Indexes in range are taken as they are and -1 chooses nothing. Above the last item, 7 gives 2,
// and below -1, -5 gives -1.
INSTANTIATE_TEST_SUITE_P(Cases, RadioGroupIndex,
                         ::testing::Values(GroupCase{-1, 0, 0}, GroupCase{0, 1, 1},
                                           GroupCase{1, 1, 1}, GroupCase{1, -1, -1},
                                           GroupCase{-1, -1, -1}, GroupCase{0, 7, 2},
                                           GroupCase{2, 7, 2}, GroupCase{2, -5, -1}));

// Each user click (mouse, or an arrow key that moves the choice) clicks once,
// with the index already on the clicked item, also on the item already chosen.
TEST(RadioGroup, EveryUserClickSetsTheIndexAndClicks) {
    QWidget window;
    TRadioGroup group(QStringLiteral("Group"), &window);
    group.setGeometry(0, 0, 200, 80);
    group.setItems({QStringLiteral("a"), QStringLiteral("b")});
    window.show();
    std::vector<int> seen;
    group.OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, &group);
        seen.push_back(group.ItemIndex());
    };

    // Two mouse clicks on item 1 give 1 and 1, since the second click counts although nothing
    // changes.
    RadioDriver::clickIndicator(group.button(1));
    RadioDriver::clickIndicator(group.button(1));
    // Keys reach the button only in an active window, so the test waits for activation before
    // focusing.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    group.button(1)->setFocus();
    // Up from item 1 moves the choice to item 0, and the click reports index 0.
    QTest::keyClick(group.button(1), Qt::Key_Up);

    EXPECT_EQ(seen, (std::vector<int>{1, 1, 0}));
}

TEST(RadioGroup, ItemsFillColumnsTopToBottom) {
    TRadioGroup group(QStringLiteral("Group"));
    // With width 329 and two columns, each column is (329 - 10) / 2 = 159 wide, so c sits at x = 8
    // + 159 = 167.
    group.resize(329, 80);
    group.setColumns(2);
    group.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Two per column: a over b on the left, c on the right at a's height.
    EXPECT_EQ(group.button(0)->x(), 8);
    EXPECT_EQ(group.button(1)->x(), 8);
    EXPECT_GT(group.button(1)->y(), group.button(0)->y());
    EXPECT_EQ(group.button(2)->x(), 8 + (329 - 10) / 2);
    EXPECT_EQ(group.button(2)->y(), group.button(0)->y());
    EXPECT_EQ(group.button(2)->width(), (329 - 10) / 2);
}

} // namespace
