// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>

namespace {

// What the technician does, as text: "click h->HP" clicks that row's tick
// box, "disable all" clicks the Disable all button, "desactiver HP" presses
// "Desactiver reception" while the value editor shows the variable HP.
struct FilterCase {
    // Each name becomes a test name through the name generator at the end of the instantiation, so
    // it must be a valid identifier and unique among the cases.
    const char* name;
    // perform() runs the steps in order, and the first fatal failure stops the rest; an empty list
    // checks the console as it opens.
    std::vector<const char*> steps;
    // Compared in order with the first word of each log line after the log has been cleared and
    // the five Probes received, so its order must follow Probes.
    QStringList logged; // which of the probe replies reach the log
    // The full caption expected on the Disable all button, for example "Disable all 1 / 5" when
    // one row is ticked while the button is down.
    const char* caption;
    bool buttonDown;
    bool desactiverEnabled;
    // Read from the "?->DEV" row after all steps; it is the only row whose tick the cases check
    // directly.
    bool deviceRowTicked;
};

// Every case receives these five replies in this order; HP12, VP12 and DEV64 correspond to rows
// the cases tick, and OVR1 and STBY0 to none of them.
const QList<QByteArray> Probes{"HP12", "VP12", "DEV64", "OVR1", "STBY0"};

// The console comes from ConsoleTest; each instance runs one FilterCase from start to end on a
// fresh console.
class ReceptionFilter : public ConsoleTest, public ::testing::WithParamInterface<FilterCase> {
protected:
    QListWidget* list() { return console().CheckListBox_bloque_reception_rs; }

    // Returns the first row whose whole text matches, or nullptr; perform() asserts on a null row,
    // but the last check in the test dereferences row("?->DEV") without a check.
    QListWidgetItem* row(const QString& text) {
        const QList<QListWidgetItem*> found = list()->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }

    void clickTick(QListWidgetItem* item) {
        // The row must be in view, or visualItemRect gives a rectangle outside the viewport and
        // the click misses.
        list()->scrollToItem(item);
        // Builds the same style option the list's delegate uses for a checkable row, so
        // subElementRect returns where the style really draws the tick box for this row.
        QStyleOptionViewItem option;
        option.initFrom(list());
        option.rect = list()->visualItemRect(item);
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        const QRect box =
            list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list());
        // The click goes to the centre of the tick box on the viewport, so it toggles the check
        // state instead of only selecting the row.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    }

    void perform(const QString& step) {
        if (step == QLatin1String("disable all")) {
            QTest::mouseClick(console().SpeedButton_Disable_all, Qt::LeftButton);
        } else if (step.startsWith(QLatin1String("click "))) {
            // "click " is six characters, so "click h->HP" looks up the row "h->HP".
            QListWidgetItem* item = row(step.mid(6));
            ASSERT_NE(item, nullptr) << step.toStdString();
            // Clicking outside the tick box changes no check state, so this spy turns a miss into
            // a clear failure here instead of a wrong log later.
            QSignalSpy changes(list(), &QListWidget::itemChanged);
            clickTick(item);
            ASSERT_GE(changes.count(), 1) << "the click missed the tick box";
        } else if (step.startsWith(QLatin1String("desactiver "))) {
            // "desactiver " is eleven characters, so "desactiver HP" writes "HP " with the
            // trailing blank the editor itself puts after a name; showing Panel1 makes the button
            // clickable.
            console().Label_variable->setText(step.mid(11) + u' ');
            console().Panel1->show();
            QTest::mouseClick(console().BitBtn_desactive_var, Qt::LeftButton);
        } else {
            // FAIL() only returns from perform(); the test checks HasFatalFailure() after each
            // step.
            FAIL() << "unknown step " << step.toStdString();
        }
    }

    QStringList probeLogged() {
        // Clearing first means the log holds only the probe replies, whatever earlier steps wrote.
        console().BitBtn_clearClick();
        for (const QByteArray& probe : Probes)
            receive(probe);
        QStringList names;
        // Keeps the text before the first blank of each log line, which the expected lists compare
        // with the probe replies themselves.
        for (const QString& line : logLines())
            names << line.section(u' ', 0, 0);
        return names;
    }
};

TEST_P(ReceptionFilter, LogsTheChosenKeys) {
    const FilterCase& c = GetParam();
    // The console must be shown for the mouse clicks in perform() to reach real widgets.
    console().show();
    for (const char* step : c.steps) {
        perform(QString::fromLatin1(step));
        // An ASSERT inside perform() ends only that call; this stops the test before its checks
        // run on a half-done sequence.
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(probeLogged(), c.logged);
    EXPECT_EQ(console().SpeedButton_Disable_all->text(), QString::fromLatin1(c.caption));
    EXPECT_EQ(console().SpeedButton_Disable_all->isChecked(), c.buttonDown);
    EXPECT_EQ(console().BitBtn_desactive_var->isEnabled(), c.desactiverEnabled);
    EXPECT_EQ(row(QStringLiteral("?->DEV"))->checkState() == Qt::Checked, c.deviceRowTicked);
}

// Same order as Probes, because probeLogged() keeps the order of arrival.
const QStringList All{"HP12", "VP12", "DEV64", "OVR1", "STBY0"};
// All minus DEV64, for the cases where the "?->DEV" row is unticked while every other key is
// logged.
const QStringList AllButDev{"HP12", "VP12", "OVR1", "STBY0"};

// Captions count ticked rows out of five: in FiveTickedKeys five rows are ticked but only HP12 and
// VP12 reach the log, because the other three rows match no probe, and a sixth tick goes back to
// logging everything with the button up.
INSTANTIATE_TEST_SUITE_P(
    Transitions, ReceptionFilter,
    ::testing::Values(
        FilterCase{"AtStartEverythingIsLogged", {}, All, "Disable all", false, false, true},
        FilterCase{
            "DisableAllLogsNothing", {"disable all"}, {}, "Disable all 0 / 5", true, true, false},
        FilterCase{"OneTickedKeyIsLogged",
                   {"disable all", "click h->HP"},
                   {"HP12"},
                   "Disable all 1 / 5",
                   true,
                   true,
                   false},
        FilterCase{"FiveTickedKeys",
                   {"disable all", "click h->HP", "click v->VP", "click w->HW", "click s->VS",
                    "click H->ZHP"},
                   {"HP12", "VP12"},
                   "Disable all 5 / 5",
                   true,
                   true,
                   false},
        FilterCase{"ASixthTickReturnsToLogAll",
                   {"disable all", "click h->HP", "click v->VP", "click w->HW", "click s->VS",
                    "click H->ZHP", "click V->ZVP"},
                   All,
                   "Disable all",
                   false,
                   false,
                   false},
        FilterCase{"ReleasingTheButtonReturnsToLogAll",
                   {"disable all", "click h->HP", "disable all"},
                   All,
                   "Disable all",
                   false,
                   false,
                   false},
        FilterCase{"UntickingALineInLogAllModeDoesNotLast",
                   {"click h->HP"},
                   All,
                   "Disable all",
                   false,
                   false,
                   true},
        FilterCase{"UntickingDevBlocksIt",
                   {"click ?->DEV"},
                   AllButDev,
                   "Disable all",
                   false,
                   false,
                   false},
        FilterCase{"DevStaysBlockedThroughDisableAll",
                   {"click ?->DEV", "disable all", "disable all"},
                   AllButDev,
                   "Disable all",
                   false,
                   false,
                   false},
        FilterCase{"TickingDevUnblocksIt",
                   {"click ?->DEV", "disable all", "disable all", "click ?->DEV"},
                   All,
                   "Disable all",
                   false,
                   false,
                   true},
        FilterCase{"DevTickedInSelectionModeIsLogged",
                   {"disable all", "click ?->DEV"},
                   {"DEV64"},
                   "Disable all 1 / 5",
                   true,
                   true,
                   true},
        FilterCase{"UntickingTheLastKeyShowsACountOfZero",
                   {"disable all", "click h->HP", "click h->HP"},
                   {},
                   "Disable all 0 / 5",
                   true,
                   true,
                   false},
        FilterCase{"RowsNoReplyMatchesStillCount",
                   {"disable all", "click #->#", "click p->IE2P"},
                   {},
                   "Disable all 2 / 5",
                   true,
                   true,
                   false},
        FilterCase{"DesactiverDisablesAnEnabledKey",
                   {"disable all", "click h->HP", "click v->VP", "desactiver HP"},
                   {"VP12"},
                   "Disable all 1 / 5",
                   true,
                   true,
                   false},
        FilterCase{"DesactiverAgainEnablesIt",
                   {"disable all", "click v->VP", "desactiver HP", "desactiver HP"},
                   {"VP12"},
                   "Disable all 1 / 5",
                   true,
                   true,
                   false},
        FilterCase{"DesactiverOnDevBlocksIt",
                   {"disable all", "click ?->DEV", "click h->HP", "desactiver DEV"},
                   {"HP12"},
                   "Disable all 1 / 5",
                   true,
                   true,
                   false},
        FilterCase{"DesactiverOnAnUnknownNameOnlyRecounts",
                   {"disable all", "click h->HP", "desactiver OVR"},
                   {"HP12"},
                   "Disable all 1 / 5",
                   true,
                   true,
                   false}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Each row shows its whole text, the longest ones too ("yl->LOCK"): the list
// scrolls across rather than cutting a row short.
TEST_F(ConsoleTest, ReceptionFilterRowsShowTheirWholeText) {
    // The list is shown so that item rectangles and the scroll bar have real geometry.
    console().show();
    QListWidget* list = console().CheckListBox_bloque_reception_rs;
    ASSERT_GT(list->count(), 0);
    // "yl->LOCK" must exist, so the loop below checks at least one long row.
    ASSERT_FALSE(list->findItems(QStringLiteral("yl->LOCK"), Qt::MatchExactly).isEmpty());
    // A larger type, as a scaled desktop gives, where short rows are narrow.
    QFont larger = list->font();
    // Doubling the pixel size widens every row's text without changing the list's width, so long
    // rows must overflow into the horizontal scroll range.
    larger.setPixelSize(larger.pixelSize() * 2);
    list->setFont(larger);
    // Lets the list lay out its items again with the new font before their rectangles are
    // measured.
    QApplication::processEvents();
    const QFontMetrics fm(list->font());
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    // The tick box width from the style, added below to the text width to give the least room a
    // row needs.
    const int tick = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const QRect rect = list->visualItemRect(item);
        // For example, with a tick of 13 pixels and a text 90 pixels wide, the row's rectangle
        // must be at least 103 pixels wide.
        EXPECT_GE(rect.width(), tick + fm.horizontalAdvance(item->text()))
            << item->text().toStdString();
        // Each row is also at least one line of the larger font high, so no text is cut at the top
        // or bottom.
        EXPECT_GE(rect.height(), fm.height()) << item->text().toStdString();
        // Out of sight only as far as the scroll bar across reaches.
        EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(),
                  rect.right() + list->horizontalScrollBar()->value())
            << item->text().toStdString();
    }
}

} // namespace
