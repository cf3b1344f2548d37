// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadioButton.h"
#include "RadioDriver.h"
#include "RadioGroup.h"
#include "ScrollBar.h"
#include "ScrollBarDriver.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct ScrollCall {
    TScrollCode code;
    int pos;
    bool operator==(const ScrollCall&) const = default;
};

void PrintTo(const ScrollCall& c, std::ostream* os) {
    *os << "{" << int(c.code) << "," << c.pos << "}";
}

// A bar as the forms use it: 0..255, steps 1 and 10, at 128.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar = new TScrollBar(Qt::Horizontal, &window);
        bar->setGeometry(10, 10, 121, 21);
        bar->setMax(255);
        bar->setLargeChange(10);
        bar->setPosition(128);
        bar->OnScroll = [this](QObject* sender, TScrollCode code, int& pos) {
            EXPECT_EQ(sender, bar);
            calls.push_back({code, pos});
        };
        window.show();
    }

    QWidget window;
    TScrollBar* bar = nullptr;
    std::vector<ScrollCall> calls;
};

TEST_F(ScrollBarTest, ArrowClickIsALineEventThenAnEndEvent) {
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scLineDown, 129}, {scEndScroll, 129}}));
    EXPECT_EQ(bar->Position(), 129);

    calls.clear();
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scLineUp, 128}, {scEndScroll, 128}}));
}

TEST_F(ScrollBarTest, TroughClickIsAPageEventThenAnEndEvent) {
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scPageDown, 138}, {scEndScroll, 138}}));

    calls.clear();
    ScrollBarDriver::clickPart(bar, QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scPageUp, 128}, {scEndScroll, 128}}));
}

TEST_F(ScrollBarTest, DragTracksEveryMoveThenPositionAndEndAtTheRelease) {
    ScrollBarDriver::dragThumb(bar, 4, 3);

    ASSERT_GE(calls.size(), 3u);
    const int final = bar->Position();
    EXPECT_GT(final, 128);
    const std::size_t tracks = calls.size() - 2;
    int previous = 128;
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
    for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton})
        for (const QStyle::SubControl part :
             {QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarSlider,
              QStyle::SC_ScrollBarAddLine}) {
            QTest::mouseClick(bar, button, Qt::NoModifier,
                              ScrollBarDriver::partRect(bar, part).center());
            EXPECT_EQ(bar->Position(), 128) << int(button) << " on " << int(part);
        }
    EXPECT_TRUE(calls.empty());
}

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

TEST_F(ScrollBarTest, SettingThePositionFromCodeRaisesNothingAndClamps) {
    bar->setPosition(300);
    EXPECT_EQ(bar->Position(), 255);
    bar->setPosition(-4);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ScrollBarTest, TheWheelDoesNotMoveTheBar) {
    QWheelEvent wheel(QPointF(20, 10), bar->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(bar->Position(), 128);
    EXPECT_TRUE(calls.empty());
}

struct KeyCase {
    Qt::Orientation orientation;
    Qt::Key key;
    TScrollCode code;
    int pos;
};

class ScrollBarKeys : public ScrollBarTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScrollBarKeys, AKeyIsItsEventThenAnEndEventAtTheRelease) {
    const KeyCase c = GetParam();
    bar->setOrientation(c.orientation);
    QTest::keyPress(bar, c.key);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{c.code, c.pos}}));
    QTest::keyRelease(bar, c.key);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{c.code, c.pos}, {scEndScroll, c.pos}}));
    EXPECT_EQ(bar->Position(), c.pos);
}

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

TEST_F(ScrollBarTest, KeysStopAtTheEndsAndStillReport) {
    bar->setPosition(255);
    QTest::keyClick(bar, Qt::Key_PageDown);
    EXPECT_EQ(calls, (std::vector<ScrollCall>{{scPageDown, 255}, {scEndScroll, 255}}));
}

class RadioButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            buttons[i] = new TLMDRadioButton(QStringLiteral("b%1").arg(i), &box);
            buttons[i]->setGeometry(0, 30 * i, 80, 20);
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

TEST_F(RadioButtonTest, CheckingFromCodeClicksOnlyWhenItWasNotChecked) {
    buttons[0]->setChecked(true);
    EXPECT_EQ(clicks[0], 1);
    buttons[0]->setChecked(true);
    EXPECT_EQ(clicks[0], 1);
    buttons[1]->setChecked(true);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_EQ(clicks[0], 1);
}

TEST_F(RadioButtonTest, AUserClickClicksOnceAndNotAgainOnTheCheckedButton) {
    RadioDriver::clickIndicator(buttons[1]);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_TRUE(buttons[1]->isChecked());
    RadioDriver::clickIndicator(buttons[1]);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_TRUE(buttons[1]->isChecked());
}

struct GroupCase {
    int start;
    int written;
    int index;
    int clicks;
};

class RadioGroupIndex : public ::testing::TestWithParam<GroupCase> {};

TEST_P(RadioGroupIndex, ClicksWhenTheIndexChangesToAnItem) {
    const GroupCase c = GetParam();
    TRadioGroup group(QStringLiteral("Group"));
    group.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    group.setItemIndex(c.start);
    int clicks = 0;
    int indexSeen = -2;
    group.OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, &group);
        indexSeen = group.ItemIndex();
        ++clicks;
    };

    group.setItemIndex(c.written);

    EXPECT_EQ(group.ItemIndex(), c.index);
    EXPECT_EQ(clicks, c.clicks);
    if (c.clicks) {
        EXPECT_EQ(indexSeen, c.index);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group.button(i)->isChecked(), i == c.index) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, RadioGroupIndex,
                         ::testing::Values(GroupCase{-1, 0, 0, 1}, GroupCase{0, 1, 1, 1},
                                           GroupCase{1, 1, 1, 0}, GroupCase{1, -1, -1, 0},
                                           GroupCase{-1, -1, -1, 0}, GroupCase{0, 7, 2, 1},
                                           GroupCase{2, 7, 2, 0}, GroupCase{2, -5, -1, 0}));

TEST(RadioGroup, AUserClickSetsTheIndexAndClicksOnce) {
    QWidget window;
    TRadioGroup group(QStringLiteral("Group"), &window);
    group.setGeometry(0, 0, 200, 80);
    group.setItems({QStringLiteral("a"), QStringLiteral("b")});
    window.show();
    std::vector<int> seen;
    group.OnClick = [&](QObject*) { seen.push_back(group.ItemIndex()); };

    RadioDriver::clickIndicator(group.button(1));
    RadioDriver::clickIndicator(group.button(1));

    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST(RadioGroup, ItemsFillColumnsTopToBottom) {
    TRadioGroup group(QStringLiteral("Group"));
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
