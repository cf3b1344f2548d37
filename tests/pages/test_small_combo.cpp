// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallCombo.h"

#include "Wait.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A selector with the output-rate menu attached, counting its events.
class SmallComboTest : public ::testing::Test {
protected:
    // The menu holds internal at index 0 and genlock at index 1. SetUp does not attach it to the
    // combo, so each test attaches it where needed. Each callback checks that its sender is the
    // combo and counts its calls.
    void SetUp() override {
        internal = menu.addAction(QStringLiteral("internal"));
        genlock = menu.addAction(QStringLiteral("genlock"));
        // This is the same 161 by 21 size that SmallCombo_GLKREQ has in the main window.
        combo.setGeometry(10, 10, 161, 21);
        combo.OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &combo);
            ++changes;
        };
        combo.OnClick = [this](QObject* sender) {
            EXPECT_EQ(sender, &combo);
            ++clicks;
        };
        combo.OnDropDown = [this](QObject*) { ++drops; };
        // The combo is a child of window, so showing window lets real mouse clicks reach the
        // button and lets the menu pop up.
        window.show();
    }

    // Drops the menu with the button, as the user does, and picks an item.
    void pick(QAction* item) {
        QTest::mouseClick(combo.button(), Qt::LeftButton);
        // shownMenu is used rather than menu, so pick also works when the combo shows its own item
        // list.
        QMenu* shown = combo.shownMenu();
        ASSERT_TRUE(shown);
        // The click point comes from the menu's layout, so the helper waits until the menu is
        // visible before clicking at the item's centre.
        ASSERT_TRUE(waitFor([&] { return shown->isVisible(); }));
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier,
                          shown->actionGeometry(item).center());
    }

    // Members are destroyed in reverse order, so combo goes before menu and window. The parent
    // window would also delete combo, which is why combo must already be gone by then.
    QWidget window;
    QMenu menu;
    TSmallCombo combo{&window};
    QAction* internal = nullptr;
    QAction* genlock = nullptr;
    int changes = 0;
    int clicks = 0;
    int drops = 0;
};

// Attaching the menu moves the index from -1 to 0, which counts as one change.
TEST_F(SmallComboTest, AttachingAMenuShowsItsFirstItem) {
    EXPECT_EQ(combo.ItemIndex(), -1);
    combo.setPopUpMenu(&menu);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.Text(), QStringLiteral("internal"));
    EXPECT_EQ(changes, 1);
}

// Each case gives the index written, then the index, text and OnChange count expected afterwards.
struct IndexCase {
    int written;
    int index;
    const char* text;
    int changes;
};

class SmallComboIndex : public SmallComboTest, public ::testing::WithParamInterface<IndexCase> {};

// From "genlock" (index 1), as the output-rate refresh writes it.
TEST_P(SmallComboIndex, WritingTheIndexShowsThatItem) {
    const IndexCase c = GetParam();
    combo.setPopUpMenu(&menu);
    combo.setItemIndex(1);
    changes = 0;
    // Starting from index 1, writing 1 changes nothing. Writing 0 shows internal with one change.
    // Writing 2 (past the two items) or -5 clears the combo to -1 with empty text, also one
    // change. No write ever counts as a click.
    combo.setItemIndex(c.written);
    EXPECT_EQ(combo.ItemIndex(), c.index);
    EXPECT_EQ(combo.Text(), QString::fromUtf8(c.text));
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(clicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallComboIndex,
                         ::testing::Values(IndexCase{1, 1, "genlock", 0},
                                           IndexCase{0, 0, "internal", 1}, IndexCase{2, -1, "", 1},
                                           IndexCase{-5, -1, "", 1}));

TEST_F(SmallComboTest, CaptionsAreShownAsWritten) {
    internal->setText(QStringLiteral("&internal"));
    combo.setPopUpMenu(&menu);
    // The ampersand stays in the text; it is not treated as a mnemonic.
    EXPECT_EQ(combo.Text(), QStringLiteral("&internal"));
}

TEST_F(SmallComboTest, PickingAnItemClicksAndChangesTheIndex) {
    combo.setPopUpMenu(&menu);
    changes = 0;
    pick(genlock);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), QStringLiteral("genlock"));
    // One pick from the dropped menu counts one drop, one click and one change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drops, 1);
}

TEST_F(SmallComboTest, PickingTheChosenItemAgainClicksWithoutAChange) {
    combo.setPopUpMenu(&menu);
    changes = 0;
    pick(internal);
    EXPECT_EQ(combo.ItemIndex(), 0);
    // Picking the item already shown still fires OnClick, but OnChange fires only when the index
    // actually moves.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SmallComboTest, WithGenlockHiddenOnlyInternalIsOffered) {
    genlock->setVisible(false);
    combo.setPopUpMenu(&menu);
    pick(internal);
    // A hidden action has an empty geometry in the shown menu, so no click can land on it.
    EXPECT_TRUE(menu.actionGeometry(genlock).isEmpty());
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SmallComboTest, AHiddenItemIsNotOfferedAndKeepsItsPosition) {
    internal->setVisible(true);
    genlock->setVisible(false);
    menu.removeAction(internal);
    // After the move, genlock (hidden) is the first action and internal is the second.
    menu.addAction(internal); // now "genlock" (hidden) comes first
    combo.setPopUpMenu(&menu);
    QTest::mouseClick(combo.button(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
    EXPECT_TRUE(menu.actionGeometry(genlock).isEmpty());
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier,
                      menu.actionGeometry(internal).center());
    // The index follows the position in the action list, hidden items included, so internal now
    // reads as 1.
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), QStringLiteral("internal"));
}

TEST_F(SmallComboTest, TheMenuDropsBelowTheControl) {
    combo.setPopUpMenu(&menu);
    combo.setDroppedDown(true);
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
    // The menu's top-left corner sits at the combo's bottom-left corner, in global coordinates.
    EXPECT_EQ(menu.pos(), combo.mapToGlobal(QPoint(0, combo.height())));
    EXPECT_TRUE(combo.DroppedDown());
    menu.hide();
    EXPECT_TRUE(combo.DroppedDown()); // keeps the value last written
}

// Without a menu, setItems gives the combo its own list of one action per item. Hiding item 0
// keeps it in the list, so "b" is still action 1 and picking it gives index 1.
TEST_F(SmallComboTest, WithoutAMenuTheItemListIsOffered) {
    combo.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo.setItemVisible(0, false);
    combo.setItemIndex(2);
    EXPECT_EQ(combo.Text(), QStringLiteral("c"));
    QTest::mouseClick(combo.button(), Qt::LeftButton);
    QMenu* own = combo.shownMenu();
    ASSERT_TRUE(own);
    ASSERT_TRUE(waitFor([&] { return own->isVisible(); }));
    ASSERT_EQ(own->actions().size(), 3);
    EXPECT_FALSE(own->actions()[0]->isVisible());
    EXPECT_TRUE(own->actions()[1]->isVisible());
    QTest::mouseClick(own, Qt::LeftButton, Qt::NoModifier,
                      own->actionGeometry(own->actions()[1]).center());
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), QStringLiteral("b"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drops, 1);
}

struct LayoutCase {
    int width, height;
    TBorderStyle style;
    QRect button;
    int frameWidth;
};

class SmallComboLayout : public ::testing::TestWithParam<LayoutCase> {};

// Before any resize the combo is 145 by 21. In the cases below, a single border gives a side of 21
// - 2×2 = 17 at x = 161 - 2 - 17 = 142. With no border the side is 21 at x = 161 - 21 = 140. At 40
// by 5 the side is 5 - 4 = 1 at x = 37. The text box always covers the whole control.
TEST_P(SmallComboLayout, TheButtonIsASquareAtTheRightEnd) {
    const LayoutCase c = GetParam();
    TSmallCombo combo;
    EXPECT_EQ(combo.size(), QSize(145, 21));
    combo.show();
    combo.setBorderStyle(c.style);
    combo.resize(c.width, c.height);
    EXPECT_EQ(combo.button()->geometry(), c.button);
    EXPECT_EQ(combo.button()->frameWidth(), c.frameWidth);
    EXPECT_EQ(combo.textBox()->geometry(), QRect(0, 0, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallComboLayout,
                         ::testing::Values(LayoutCase{161, 21, bsSingle, QRect(142, 2, 17, 17), 2},
                                           LayoutCase{161, 21, bsNone, QRect(140, 0, 21, 21), 1},
                                           LayoutCase{40, 5, bsSingle, QRect(37, 2, 1, 1), 2}));

TEST(SmallComboLayout, TooLowForASingleBorderTheButtonKeepsItsBounds) {
    TSmallCombo combo;
    combo.show();
    combo.resize(161, 21);
    const QRect before = combo.button()->geometry();
    // At height 4 a single border leaves 4 - 2×2 = 0 for the side, and the button keeps the bounds
    // it had at height 21.
    combo.resize(161, 4);
    EXPECT_EQ(combo.button()->geometry(), before);
}

// This counts only pixels that are exactly black in the given row.
int blackPixels(const QImage& image, int row) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, row) == Qt::black)
            ++count;
    return count;
}

struct ArrowCase {
    int width, height;
    bool arrow;
};

class SmallBitBtnArrow : public ::testing::TestWithParam<ArrowCase> {};

// A drawn arrow puts black just below the centre. With no arrow, no black appears anywhere inside
// the outline: rows 1 to height-2, with the side columns cut away.
TEST_P(SmallBitBtnArrow, IsDrawnOnlyWhenTheButtonIsLargeEnough) {
    const ArrowCase c = GetParam();
    TSmallBitBtn button;
    button.resize(c.width, c.height);
    const QImage image = button.grab().toImage();
    const int cy = c.height / 2;
    // The outline is black too; look inside it.
    const QImage inner = image.copy(1, 0, c.width - 2, c.height);
    if (c.arrow) {
        EXPECT_EQ(image.pixelColor(c.width / 2, cy + 2), QColor(Qt::black));
    } else {
        for (int row = 1; row < c.height - 1; ++row)
            EXPECT_EQ(blackPixels(inner, row), 0) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallBitBtnArrow,
                         ::testing::Values(ArrowCase{17, 17, true}, ArrowCase{8, 6, true},
                                           ArrowCase{7, 17, false}, ArrowCase{17, 5, false}));

TEST(SmallBitBtn, TheArrowIsADownwardTriangleAtTheCentre) {
    TSmallBitBtn button;
    button.resize(17, 17);
    const QImage image = button.grab().toImage();
    // These are the row and black width pairs of the triangle, centred on x = 8. Row 7 spans x = 5
    // to 11, and row 10 is a single pixel at x = 8. The copy from x = 1 leaves out the outline
    // columns 0 and 16.
    const std::vector<std::pair<int, int>> rows = {{7, 7}, {8, 5}, {9, 3}, {10, 1}};
    for (const auto& [row, width] : rows) {
        EXPECT_EQ(blackPixels(image.copy(1, 0, 15, 17), row), width) << row;
        for (int x = 8 - width / 2; x <= 8 + width / 2; ++x)
            EXPECT_EQ(image.pixelColor(x, row), QColor(Qt::black)) << x << "," << row;
    }
}

struct FrameCase {
    int frameWidth;
    bool pressed;
};

class SmallBitBtnFrame : public ::testing::TestWithParam<FrameCase> {};

// The raised frame covers the outline: its outer ring sits on the control's
// edge. A pressed button is flat, outlined in black.
TEST_P(SmallBitBtnFrame, TheRaisedFrameCoversTheOutline) {
    const FrameCase c = GetParam();
    TSmallBitBtn button;
    button.resize(17, 17);
    button.setFrameWidth(c.frameWidth);
    if (c.pressed)
        button.setPressed(true);
    const QImage image = button.grab().toImage();
    // As the 8-bit image holds them.
    const auto shade = [&](QPalette::ColorRole role) {
        return QColor(button.palette().color(role).rgb());
    };
    const QColor light = shade(QPalette::Light);
    const QColor dark = shade(QPalette::Dark);
    const QColor face = shade(QPalette::Button);
    // Rings 0 to 2 are sampled at coordinate 4 on each side. With frame width 2, rings 0 and 1 are
    // light or dark and ring 2 is face. With width 1, only ring 0 is framed. When pressed, ring 0
    // is black and the others are face.
    for (int ring = 0; ring < 3; ++ring) {
        const int near = ring;
        const int far = 16 - ring;
        const bool framed = !c.pressed && ring < c.frameWidth;
        const QColor topLeft = framed ? light : ring == 0 ? QColor(Qt::black) : face;
        const QColor bottomRight = framed ? dark : ring == 0 ? QColor(Qt::black) : face;
        EXPECT_EQ(image.pixelColor(near, 4), topLeft) << "left, ring " << ring;
        EXPECT_EQ(image.pixelColor(4, near), topLeft) << "top, ring " << ring;
        EXPECT_EQ(image.pixelColor(far, 4), bottomRight) << "right, ring " << ring;
        EXPECT_EQ(image.pixelColor(4, far), bottomRight) << "bottom, ring " << ring;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallBitBtnFrame,
                         ::testing::Values(FrameCase{2, false}, FrameCase{1, false},
                                           FrameCase{2, true}));

TEST(SmallBitBtn, AClickCallsTheDropCallbackAndLeavesItUnpressed) {
    TSmallBitBtn button;
    button.resize(17, 17);
    int drops = 0;
    button.dropCallback = [&](QObject* sender) {
        EXPECT_EQ(sender, &button);
        ++drops;
    };
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(button.pressed());
    // Releasing clears the pressed state and calls dropCallback once, with the button as sender.
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_FALSE(button.pressed());
    EXPECT_EQ(drops, 1);
}

TEST(SmallComboColours, EnablingAgainRestoresTheLastFontColour) {
    TSmallCombo combo;
    combo.setFont({QFont(), QColor(Qt::blue)});
    combo.setEnabled(false);
    // While disabled, the font colour reads as the palette's Dark. The blue that was set before is
    // restored on enabling.
    EXPECT_EQ(combo.Font().Color, combo.palette().color(QPalette::Dark));
    combo.setEnabled(true);
    EXPECT_EQ(combo.Font().Color, QColor(Qt::blue));
    combo.setColor(Qt::yellow);
    EXPECT_EQ(combo.Color(), QColor(Qt::yellow));
}

TEST(SmallComboMouse, MovesOverTheBoxOrTheButtonAreReported) {
    TSmallCombo combo;
    combo.show();
    std::vector<QPoint> moves;
    combo.OnMouseMoveChange = [&](QObject* sender, Qt::KeyboardModifiers, int x, int y) {
        EXPECT_EQ(sender, &combo);
        moves.emplace_back(x, y);
    };
    QTest::mouseMove(combo.textBox(), QPoint(5, 6));
    QTest::mouseMove(combo.button(), QPoint(3, 4));
    // Each move is reported in the coordinates of the child under the mouse, not the combo's, with
    // the combo as sender.
    EXPECT_EQ(moves, (std::vector<QPoint>{{5, 6}, {3, 4}}));
}

} // namespace
