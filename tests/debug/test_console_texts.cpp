// SPDX-License-Identifier: GPL-3.0-or-later
// The console's texts at its fixed sizes: every label and button shows its
// whole text inside its own width, in whatever state the console is in.
#include "ConsoleFixture.h"
#include "FittedText.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <functional>

namespace {

// The width in which the widget draws its text, measured here from the
// style itself.
int room(const QWidget* widget) {
    // For a label the text is drawn inside its contents rectangle, which is the widget's width
    // less its frame and margins.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->contentsRect().width();
    // For a push button the style's own contents rectangle is taken, less the icon and a 4-pixel
    // gap when there is an icon; a 57-pixel contents area with a 16-pixel icon leaves 57 - 16 - 4
    // = 37.
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const int contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        return contents - (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    }
    // Any other widget: its width less one default frame width on each side.
    return widget->width() -
           2 * widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
}

// The full text a widget holds, next to what it actually draws: the font, the drawn text and
// whether it was elided.
struct Shown {
    QString whole;
    TextFit::Fitted fitted;
};

// What a label or button shows; nothing for other widgets.
std::optional<Shown> shownBy(const QWidget* widget) {
    // The fitted widgets are tried before the plain label and button casts, so they report the
    // text and font they really draw, not the text they were given.
    if (const auto* label = qobject_cast<const FittedLabel*>(widget))
        return Shown{label->text(), label->shown()};
    if (const auto* button = qobject_cast<const FittedButton*>(widget))
        return Shown{button->text(), button->shown()};
    // A plain label or button is taken to draw its whole text in its own font, never elided.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return Shown{label->text(), {label->font(), label->text(), false}};
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        QString text = button->text();
        text.remove(u'&'); // the mnemonic mark is not drawn
        // The whole text keeps the mark so a failure message shows the text as it was set; only
        // the measured text drops it.
        return Shown{button->text(), {button->font(), text, false}};
    }
    return std::nullopt;
}

// Walks every child of the console and checks that each non-empty text is not elided and that each
// of its lines, measured in the font it is drawn with, fits the widget's room. A shrunk font
// therefore counts as fitting.
void expectEveryTextWholeAndInside(TForm_debug& console) {
    int checked = 0;
    for (const QWidget* widget : console.findChildren<QWidget*>()) {
        if (widget->window() != &console) // the file dialog and other windows
            continue;
        const std::optional<Shown> shown = shownBy(widget);
        if (!shown || shown->whole.isEmpty())
            continue;
        ++checked;
        const QString name = widget->objectName();
        EXPECT_FALSE(shown->fitted.elided)
            << name.toStdString() << ": " << shown->whole.toStdString();
        const QFontMetrics metrics(shown->fitted.font);
        for (const QString& line : shown->fitted.text.split(u'\n'))
            EXPECT_LE(metrics.horizontalAdvance(line), room(widget))
                << name.toStdString() << ": " << line.toStdString();
    }
    // Guards against a walk that checks nothing: at least one text per quick button and four more
    // must have been measured.
    EXPECT_GE(checked, TForm_debug::QuickButtonCount + 4); // the labels and buttons were seen
}

// Declared ahead because each state's function takes the fixture, while the fixture itself is
// parameterised on the state.
class ConsoleTexts;

// One console state: its name becomes the test's name, and reach brings the console into that
// state before the texts are measured.
struct StateCase {
    const char* name;
    std::function<void(TForm_debug&, ConsoleTexts&)> reach;
};

// The using declaration makes the fixture's protected receive callable from the state functions,
// which only hold a ConsoleTexts reference.
class ConsoleTexts : public ConsoleTest, public ::testing::WithParamInterface<StateCase> {
public:
    using ConsoleTest::receive;
};

TEST_P(ConsoleTexts, FitTheirWidths) {
    console().show();
    GetParam().reach(console(), *this);
    // Lets the labels and buttons take their new texts and fit them before they are measured.
    QApplication::processEvents();
    expectEveryTextWholeAndInside(console());
}

void selectInLog(TForm_debug& c, const QString& text) {
    // Selecting the text in the log makes it the value that the editor opens with.
    ASSERT_TRUE(c.Memo_recu->find(text));
}

INSTANTIATE_TEST_SUITE_P(
    States, ConsoleTexts,
    ::testing::Values(
        StateCase{"AtStart", [](TForm_debug&, ConsoleTexts&) {}},
        StateCase{"FiveKeysSelected",
                  [](TForm_debug& c, ConsoleTexts&) {
                      // Clicking Disable all and then ticking rows 20 to 24 gives the button the
                      // counted caption checked below.
                      QTest::mouseClick(c.SpeedButton_Disable_all, Qt::LeftButton);
                      for (int row = 20; row < 25; ++row)
                          c.CheckListBox_bloque_reception_rs->item(row)->setCheckState(Qt::Checked);
                      ASSERT_EQ(c.SpeedButton_Disable_all->text(),
                                QStringLiteral("Disable all 5 / 5"));
                  }},
        StateCase{"TypedCommand",
                  [](TForm_debug& c, ConsoleTexts&) {
                      // The typed command is echoed in Label1, which must fit it.
                      QTest::keyClicks(c.Memo_env, QStringLiteral("65535@12"));
                      ASSERT_EQ(c.Label1->text(), QStringLiteral("65535@12"));
                  }},
        StateCase{"EditorWithoutSelection",
                  [](TForm_debug& c, ConsoleTexts&) {
                      // Opening the editor with nothing selected shows its long notice in
                      // Label_variable.
                      c.BitBtn_Operation_logiqueClick();
                      ASSERT_EQ(c.Label_variable->text(),
                                QStringLiteral("Conversion (aucune valeur d'entrer)"));
                  }},
        StateCase{"EditorWithAValue",
                  [](TForm_debug& c, ConsoleTexts& test) {
                      // 65535 gives the editor its widest binary form, sixteen ones in four
                      // groups.
                      test.receive("UNIT65535");
                      selectInLog(c, QStringLiteral("UNIT65535"));
                      c.BitBtn_Operation_logiqueClick();
                      ASSERT_EQ(c.Label_valeur_bin->text(),
                                QStringLiteral("1111.1111.1111.1111b "));
                  }}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// Help on the label as the pointer resting on it asks for it, once any
// earlier tooltip has faded out.
QString tooltipOf(QWidget* widget) {
    // Any earlier tooltip is hidden and waited out first, so that isVisible afterwards answers for
    // this request only; an empty string means no tooltip was shown.
    QToolTip::hideText();
    waitFor([] { return !QToolTip::isVisible(); }, 2000);
    QHelpEvent help(QEvent::ToolTip, widget->rect().center(),
                    widget->mapToGlobal(widget->rect().center()));
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(ConsoleTest, ALongPendingCommandShowsItsEndAndAllOfItAsATooltip) {
    console().show();
    const QString command = QStringLiteral("4096@65535>12345678h");
    QTest::keyClicks(console().Memo_env, command);
    auto* label = qobject_cast<FittedLabel*>(console().Label1);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), command);
    const TextFit::Fitted shown = label->shown();
    // The text is cut at its start, so the end of the command stays visible.
    EXPECT_TRUE(shown.elided);
    EXPECT_TRUE(shown.text.endsWith(QStringLiteral("5678h"))) << shown.text.toStdString();
    EXPECT_LE(QFontMetrics(shown.font).horizontalAdvance(shown.text), room(label));
    EXPECT_EQ(tooltipOf(label), command);

    // After Return the short typing fits whole, and the label then offers no tooltip.
    QTest::keyClick(console().Memo_env, Qt::Key_Return);
    QTest::keyClicks(console().Memo_env, QStringLiteral("5h"));
    EXPECT_FALSE(label->shown().elided);
    EXPECT_EQ(tooltipOf(label), QString()); // a whole text needs no tooltip
}

// The fitted labels draw their text themselves: in their own colours.
TEST_F(ConsoleTest, FittedLabelsKeepTheirColours) {
    console().show();
    QTest::keyClicks(console().Memo_env, QStringLiteral("88h"));
    console().BitBtn_Operation_logiqueClick();
    // Scans every pixel of the label's rendering and stops at the first one of the wanted colour.
    const auto shows = [](QLabel* label, auto isTheColour) {
        const QImage image = label->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isTheColour(image.pixelColor(x, y)))
                    return true;
        return false;
    };
    // A clear green: green above 90 and both other channels under half of it, so (30, 160, 40)
    // passes.
    EXPECT_TRUE(shows(console().Label1, [](QColor c) {
        return c.green() > 90 && c.red() < c.green() / 2 && c.blue() < c.green() / 2;
    }));
    // A clear red, by the same rule with red above 150.
    EXPECT_TRUE(shows(console().Label_variable, [](QColor c) {
        return c.red() > 150 && c.green() < c.red() / 2 && c.blue() < c.red() / 2;
    }));
}

} // namespace
