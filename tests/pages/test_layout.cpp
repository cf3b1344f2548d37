// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElidedLabel.h"
#include "LayoutScale.h"
#include "MainWindowFixture.h"
#include "RadioButton.h"
#include "RadioGroup.h"
#include "Screenshot.h"
#include "Unit_About.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace {

// Where a widget's text is drawn, in the widget's coordinates, at the width
// the text needs (QFontMetrics::horizontalAdvance) rather than the room given.
std::optional<QRect> neededTextRect(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    const auto line = [&](const QString& text, const QRect& room, Qt::Alignment align) {
        return QStyle::alignedRect(w->layoutDirection(), align,
                                   QSize(fm.horizontalAdvance(text), fm.height()), room);
    };
    if (auto* elided = qobject_cast<ElidedLabel*>(w))
        return elided->text().isEmpty()
                   ? std::nullopt
                   : std::optional(
                         line(elided->shownText(), elided->contentsRect(), elided->alignment()));
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty())
            return std::nullopt;
        return line(label->text(), label->contentsRect(), label->alignment());
    }
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(radio);
        opt.text = radio->text();
        const QRect room = w->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
        return line(radio->text(), room, Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (auto* push = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.text = push->text();
        const QRect room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
        return line(push->text(), room, Qt::AlignCenter);
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.textAlignment = box->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label =
            w->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        return QRect(label.topLeft(), QSize(fm.horizontalAdvance(box->title()), fm.height()));
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.currentText = combo->currentText();
        const QRect field = w->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                       QStyle::SC_ComboBoxEditField, combo);
        return line(combo->currentText(), field, Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return line(edit->text(), edit->contentsRect().adjusted(2, 0, -2, 0),
                    Qt::AlignLeft | Qt::AlignVCenter);
    return std::nullopt;
}

// The part of a widget its ancestors leave in view, in window coordinates.
QRect visibleArea(QWidget* w) {
    QRect area(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        area &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return area & w->window()->rect();
}

// Plain container widgets may reach past their page on purpose; what they
// hold is checked.
bool isPlainContainer(QWidget* w) {
    return w->metaObject() == &QWidget::staticMetaObject;
}

// Everything shown in the window: whole (not cut by a parent), its text whole
// in it, and no two texts of one parent on top of each other.
QStringList layoutFaults(QWidget* window) {
    QStringList faults;
    const auto where = [](QWidget* w) {
        return QStringLiteral("%1 (%2)").arg(w->objectName(),
                                             QString::fromLatin1(w->metaObject()->className()));
    };
    std::vector<std::pair<QWidget*, QRect>> texts; // in window coordinates
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->size().isEmpty() || isPlainContainer(w))
            continue;
        const QRect shown = visibleArea(w);
        const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!shown.contains(whole))
            faults << QStringLiteral("%1 is cut: %2 shows only %3")
                          .arg(where(w))
                          .arg(QDebug::toString(whole), QDebug::toString(shown));
        const std::optional<QRect> text = neededTextRect(w);
        if (!text)
            continue;
        const QRect inWindow = text->translated(whole.topLeft());
        if (!(QRect(QPoint(0, 0), w->size()).contains(*text) && shown.contains(inWindow)))
            faults << QStringLiteral("%1: its text needs %2, has %3")
                          .arg(where(w), QDebug::toString(inWindow), QDebug::toString(shown));
        texts.emplace_back(w, inWindow);
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].first->parentWidget() == texts[j].first->parentWidget() &&
                texts[i].second.intersects(texts[j].second))
                faults << QStringLiteral("texts of %1 and %2 overlap")
                              .arg(where(texts[i].first), where(texts[j].first));
    return faults;
}

// A device state, as the replies that bring it about.
struct DeviceState {
    const char* name;
    QByteArrayList replies;
};

// The longest texts the Status box shows.
const QByteArrayList LongStatusTexts = {"IFA1", "UNIT44928", "ILD1428", "IFD525", "IST3",
                                        "IPS1", "IIN1",      "REFA1",   "REFF1",  "REFT5994"};

const DeviceState DeviceStates[] = {
    {"no device yet", {}},
    {"model 64", {"DEV64"}},
    {"model 65", {"DEV65"}},
    {"model 65, long status texts", QByteArrayList{"DEV65"} + LongStatusTexts},
    {"model 65, DVI input", {"DEV65", "RGBI1"}},
    {"model 65, zoom", {"DEV65", "ASP2"}},
    {"device lost", {"DEV65", "DEV0"}},
};

// The type sizes a desktop gives: the size the layout was drawn for, and larger.
const double PointSizes[] = {9, 11, 13};

struct LayoutCase {
    double pointSize;
    DeviceState state;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.state.name << " at " << c.pointSize << " pt";
}

// The application font at a size, as a desktop setting gives it, restored
// afterwards.
class AppFontSize {
public:
    explicit AppFontSize(double pointSize) : m_saved(QApplication::font()) {
        QFont font = m_saved;
        font.setPointSizeF(pointSize);
        QApplication::setFont(font);
    }
    ~AppFontSize() { QApplication::setFont(m_saved); }
    AppFontSize(const AppFontSize&) = delete;
    AppFontSize& operator=(const AppFontSize&) = delete;

private:
    QFont m_saved;
};

class WindowLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST(LayoutFont, TextsAreMeasuredInARealFont) {
    // Without an installed font every glyph is an empty box of one width and
    // every check of this file is meaningless.
    ASSERT_FALSE(QFontDatabase::families().isEmpty()) << "no font installed";
    const QFontMetrics fm(QApplication::font());
    EXPECT_NE(fm.horizontalAdvance(QStringLiteral("iiii")),
              fm.horizontalAdvance(QStringLiteral("WWWW")));
    EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty());
}

// The scale factor asked for is the one the window is drawn at, so the runs
// at each factor check what they say they do.
TEST(LayoutFont, TheWindowIsDrawnAtTheAskedScaleFactor) {
    TForm1 form;
    form.show();
    EXPECT_DOUBLE_EQ(form.devicePixelRatioF(),
                     qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
}

// The layout grows with the type and only with it: as drawn at the 9 pt
// size, by the type's ratio at a larger one.
TEST(LayoutFont, TheWindowGrowsByTheRatioOfItsType) {
    QSize drawn;
    int dot = 0;
    const auto dotSize = [](QWidget* radio) {
        return radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio);
    };
    for (double size : PointSizes) {
        AppFontSize font(size);
        TForm1 form;
        const qreal ratio = LayoutScale::ratioFor(form.font());
        if (size == PointSizes[0]) {
            EXPECT_EQ(ratio, 1.0);
            drawn = form.TabSheet_Image->minimumSize();
            dot = dotSize(form.LMDRadioButton1);
            continue;
        }
        EXPECT_EQ(dotSize(form.LMDRadioButton1), LayoutScale::scaled(dot, ratio));
        EXPECT_GT(ratio, 1.1);
        // Controls measured in the type itself may take a little more.
        const QSize grown = form.TabSheet_Image->minimumSize();
        EXPECT_GE(grown.width(), LayoutScale::scaled(drawn.width(), ratio) - 1);
        EXPECT_LE(grown.width(), LayoutScale::scaled(drawn.width(), ratio * 1.1));
        EXPECT_GE(grown.height(), LayoutScale::scaled(drawn.height(), ratio) - 1);
    }
}

// Walks every page and sub-page of the window in each device state.
TEST_P(WindowLayout, NothingIsCutOrOverlaps) {
    const LayoutCase c = GetParam();
    AppFontSize font(c.pointSize);
    TForm1 form;
    form.Timer1->stop();
    form.Timer2->stop();
    form.show();
    for (const QByteArray& line : c.state.replies)
        form.Orbex_D->ReceiveData(line + "\r\n");
    form.StatusPanels[2]->setText(QStringLiteral("Communication : RS-232 (\\\\.\\com10)"));
    QTabWidget* pages = form.PageControl1;
    QTabWidget* imagePages = form.PageControl_image;
    for (int page = 0; page < pages->count(); ++page) {
        if (!pages->isTabVisible(page))
            continue;
        pages->setCurrentIndex(page);
        const int subPages =
            pages->currentWidget() == form.TabSheet_Image ? imagePages->count() : 1;
        for (int sub = 0; sub < subPages; ++sub) {
            if (!imagePages->isTabVisible(sub))
                continue;
            imagePages->setCurrentIndex(sub);
            QApplication::processEvents();
            const QStringList faults = layoutFaults(&form);
            EXPECT_TRUE(faults.isEmpty()) << pages->tabText(page).toStdString() << " / "
                                          << imagePages->tabText(sub).toStdString() << ":\n  "
                                          << faults.join(QStringLiteral("\n  ")).toStdString();
        }
    }
}

std::vector<LayoutCase> layoutCases() {
    std::vector<LayoutCase> cases;
    for (double size : PointSizes)
        for (const DeviceState& state : DeviceStates)
            cases.push_back({size, state});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(States, WindowLayout, ::testing::ValuesIn(layoutCases()));

TEST(Screenshots, TheImagePageAtALargerType) {
    if (screenshotFolder().isEmpty())
        GTEST_SKIP() << "taken by scripts/screenshot.sh";
    AppFontSize font(13);
    TForm1 form;
    form.Timer1->stop();
    form.Timer2->stop();
    form.show();
    for (const QByteArray& line : QByteArrayList{"DEV65", "ASP1", "HP140", "VP120", "HS128"})
        form.Orbex_D->ReceiveData(line + "\r\n");
    form.PageControl1->setCurrentWidget(form.TabSheet_Image);
    QApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(form, QStringLiteral("larger-type-13pt")));
}

class AboutLayout : public ::testing::TestWithParam<double> {};

TEST_P(AboutLayout, NothingIsCutOrOverlaps) {
    AppFontSize font(GetParam());
    TForm_About about;
    // The option's dotted leader stays hidden: it is cut from its dots on purpose.
    about.show();
    QApplication::processEvents();
    const QStringList faults = layoutFaults(&about);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, AboutLayout, ::testing::ValuesIn(PointSizes));

// Whatever the device reports, the Status box keeps its width and the pages
// beside it their place; a text past any real signal is shortened, not cut.
TEST_F(MainWindowFixture, TheStatusBoxKeepsItsWidthAndThePagesTheirPlace) {
    QApplication::processEvents();
    const int width = form->GroupBox1->width();
    const QPoint pages = form->PageControl1->pos();
    for (const QByteArray& line : QByteArrayList{"DEV65"} + LongStatusTexts)
        reply(line);
    for (const QByteArray& line : QByteArrayList{"UNIT4294967295", "ILD1", "IFD1"})
        reply(line);
    QApplication::processEvents();
    EXPECT_EQ(form->GroupBox1->width(), width);
    EXPECT_EQ(form->PageControl1->pos(), pages);
    EXPECT_EQ(form->Label_synchro->text(), QStringLiteral("Synchro composite analogique"));
    EXPECT_FALSE(static_cast<ElidedLabel*>(form->Label_synchro)->isElided());
    EXPECT_EQ(form->Label_GLKFAM->text(), QStringLiteral("Genlock Format : Wrong Signal"));
    EXPECT_FALSE(static_cast<ElidedLabel*>(form->Label_GLKFAM)->isElided());
    EXPECT_EQ(form->Label_frame_freq->text(), QStringLiteral("Frame Freq : 4294967295000Hz"));
    for (auto* label : form->GroupBox1->findChildren<ElidedLabel*>())
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()),
                  label->contentsRect().width())
            << label->objectName().toStdString();
}

// Each page keeps room for the controls it holds, and no more: the room of
// the image page is that of its sub-pages' tab control, whatever lies inside.
TEST_F(MainWindowFixture, ThePagesKeepRoomForWhatTheyHoldAndNoMore) {
    const QRect subPages = form->PageControl_image->geometry();
    EXPECT_EQ(form->TabSheet_Image->minimumSize(),
              QSize(subPages.right() + 1, subPages.bottom() + 1));
    const QRect sogGroup = form->GroupBox3->geometry();
    EXPECT_EQ(form->TabSheet_Input->minimumWidth(), sogGroup.right() + 1);
}

// A status bar panel keeps its whole text, shows it shortened in the middle
// when it is too long, and offers the whole text as its tooltip.
struct PanelText {
    QString text;
    bool elided;
};

class StatusPanelText : public MainWindowFixture,
                        public ::testing::WithParamInterface<PanelText> {};

TEST_P(StatusPanelText, IsShortenedInTheMiddleWithTheWholeTextAsTooltip) {
    const PanelText c = GetParam();
    for (int index : {2, 4}) {
        auto* panel = static_cast<ElidedLabel*>(form->StatusPanels.at(index));
        panel->setToolTip(QString()); // none of the owner's: the whole text is the tooltip
        panel->setText(c.text);
        EXPECT_EQ(panel->text(), c.text);
        const QString shown = panel->shownText();
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->contentsRect().width());
        EXPECT_EQ(shown != c.text, c.elided) << shown.toStdString();
        EXPECT_EQ(shown.left(4), c.text.left(4));
        EXPECT_EQ(shown.right(4), c.text.right(4));
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), panel->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(panel, &help);
        EXPECT_EQ(panel->toolTip(), c.elided ? c.text : QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StatusPanelText,
    ::testing::Values(PanelText{QStringLiteral("Communication : RS-232 (\\\\.\\com10)"), true},
                      PanelText{QStringLiteral("Device: 1.4"), false}));

} // namespace
