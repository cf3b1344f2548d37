// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's frame: menus, toolbar, status bar, pages, and errors
// raised by handlers.
#include "ErrorBox.h"
#include "Errors.h"
#include "ModalAnswers.h"
#include "Orbex_d.h"
#include "ShellFixture.h"
#include "Wait.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <optional>

namespace {

QStringList captions(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

TEST_F(ShellFixture, TheMenuTree) {
    TForm1& f = createForm();
    EXPECT_EQ(captions(f.menuBar()->actions()), QStringList({"&File", "&Controls", "&About"}));
    EXPECT_EQ(captions(f.File1->actions()),
              QStringList({"&Save device settings...", "&Load device settings...", "-", "&Exit"}));
    EXPECT_EQ(captions(f.Controls1->actions()),
              QStringList({"Stand By", "-", "&Front panel locking", "-", "&Erase all memories",
                           "&Default value", "-", "&Serial port"}));
    EXPECT_EQ(captions(f.StandBy1->actions()), QStringList({"On", "Off"}));
    EXPECT_EQ(captions(f.FrontPanelLocking1->actions()), QStringList({"Lock", "Unlock"}));
    EXPECT_EQ(captions(f.About1->actions()), QStringList({"&About  Veltrane ..."}));
    EXPECT_EQ(f.Action_Freeze->text(), "Freeze");

    // The radio items: one checked at most in each group, none before a reply.
    for (QAction* item : {f.On1, f.Off1, f.Lock_lock, f.Unlock_unlock}) {
        EXPECT_TRUE(item->isCheckable());
        ASSERT_NE(item->actionGroup(), nullptr);
        EXPECT_TRUE(item->actionGroup()->isExclusive());
    }
    EXPECT_EQ(f.On1->actionGroup(), f.Off1->actionGroup());
    EXPECT_EQ(f.Lock_lock->actionGroup(), f.Unlock_unlock->actionGroup());

    // Findable by their fixed object names.
    for (const char* name : {"Exit1", "On1", "Off1", "Lock_lock", "Unlock_unlock",
                             "EraseALLmemories1", "Default1", "AboutQM40", "Action_Freeze"})
        EXPECT_NE(f.findChild<QAction*>(QLatin1String(name)), nullptr) << name;
}

// A picture is compared by its pixels.
QImage image(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(ShellFixture, TheToolbar) {
    TForm1& f = createForm();
    ASSERT_EQ(f.ImageList2.size(), 9);
    for (const QIcon& picture : f.ImageList2)
        EXPECT_FALSE(picture.isNull());

    struct Button {
        QToolButton* button;
        int picture;
        QString hint;
    };
    const std::vector<Button> buttons = {
        {f.ToolButton6, 5, "Serial port"},     {f.ToolButton4, 3, "Front panel locking"},
        {f.ToolButton_StandBy, 6, "Stand By"}, {f.ToolButton_DefaultValue, 1, "Default value"},
        {f.ToolButton_Freeze, 7, "Freeze"},    {f.ToolButton_About, 2, "About  Veltrane ..."},
    };
    QList<QWidget*> order;
    for (QAction* a : f.ToolBar1->actions())
        if (QWidget* w = f.ToolBar1->widgetForAction(a); w && !a->isSeparator())
            order << w;
    ASSERT_EQ(order.size(), int(buttons.size()));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        EXPECT_EQ(order[int(i)], b.button);
        EXPECT_EQ(b.button->size(), QSize(25, 25));
        EXPECT_EQ(b.button->toolTip(), b.hint) << b.button->objectName().toStdString();
        EXPECT_EQ(image(b.button->icon()), image(f.ImageList2[b.picture]))
            << b.button->objectName().toStdString();
    }
    // Buttons tied to items with sub-items drop them down.
    EXPECT_EQ(f.ToolButton6->menu(), f.Serialport1);
    EXPECT_EQ(f.ToolButton6->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(f.ToolButton4->menu(), f.FrontPanelLocking1);
    EXPECT_EQ(f.ToolButton_StandBy->menu(), f.StandBy1);
    EXPECT_EQ(f.ToolButton_Freeze->defaultAction(), f.Action_Freeze);
}

TEST_F(ShellFixture, TheSerialPortButtonDropsThePortsDown) {
    TForm1& f = createForm();
    f.show();
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(waitFor([&] { return f.Serialport1->isVisible(); }, 5000));
        f.Serialport1->close();
    });
    QTest::mouseClick(f.ToolButton6, Qt::LeftButton);
    EXPECT_FALSE(f.Serialport1->isVisible());
}

TEST_F(ShellFixture, TheDefaultValueButtonRunsItsItem) {
    TForm1& f = createForm();
    f.show();
    int runs = 0;
    QObject::connect(f.Default1, &QAction::triggered, [&] { ++runs; });
    ModalAnswers<QDialog> sayNo({}); // the item asks before it acts
    QTest::mouseClick(f.ToolButton_DefaultValue, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

TEST_F(ShellFixture, TheStatusBar) {
    TForm1& f = createForm();
    ASSERT_EQ(f.StatusPanels.size(), 5);
    const std::array<int, 5> widths = {16, 145, 170, 126, 105};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.StatusPanels[i]->width(), widths[i]);
        EXPECT_EQ(f.StatusPanels[i]->parentWidget(), f.StatusBar);
    }
    EXPECT_EQ(f.StatusBar->height(), 22);
    EXPECT_EQ(panelText(3), "Software: 1.04.00.00");
    EXPECT_EQ(panelText(4), QString());
}

TEST_F(ShellFixture, TheWindow) {
    TForm1& f = createForm();
    EXPECT_EQ(f.size(), QSize(591, 472));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_EQ(f.PageControl1->count(), 4);
    const QStringList tabs = {"Input", "Output", "Image", "Genlock"};
    const QList<QWidget*> pages = {f.TabSheet_Input, f.TabSheet_Output, f.TabSheet_Image,
                                   f.TabSheet_GenLock};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.PageControl1->tabText(i), tabs[i]);
        EXPECT_EQ(f.PageControl1->widget(i), pages[i]);
    }
}

TEST_F(ShellFixture, ExitClosesTheWindow) {
    TForm1& f = createForm();
    f.show();
    bool closed = false;
    QObject::connect(&f, &TForm1::closed, [&] { closed = true; });
    f.Exit1->trigger();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(QFile::exists(QStringLiteral("Orbex.ini")));
}

// A handler that raises, run from the event loop, reaches the error report
// and the program goes on.
struct Raising {
    int runs = 0;
    void handler() {
        ++runs;
        throw ERangeError(QStringLiteral("Range check error"));
    }
};

TEST(GuardedSlot, ReportsWhatAHandlerRaises) {
    QStringList reported;
    ErrorReport::setHandler([&](const QString& message) { reported << message; });
    Raising raising;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, guardedSlot(&raising, &Raising::handler));
    timer.start();
    EXPECT_TRUE(waitFor([&] { return raising.runs >= 3; }, 5000));
    ErrorReport::setHandler(nullptr);
    EXPECT_GE(reported.size(), 3);
    EXPECT_EQ(reported.value(0), "Range check error");
}

int openMessageBoxes() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<QMessageBox*>(w) && w->isVisible();
    return count;
}

// The application's error box: the message under the application title, one
// box at a time (errors raised meanwhile are collected in it), and the program
// goes on after it.
TEST(ErrorBox, ShowsTheErrorOnceAtATimeAndTheProgramGoesOn) {
    ErrorReport::setHandler(showErrorBox);
    Raising first, second;
    QTimer firstTimer, secondTimer;
    for (auto [timer, raising] :
         {std::pair{&firstTimer, &first}, std::pair{&secondTimer, &second}}) {
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, guardedSlot(raising, &Raising::handler));
        timer->start();
    }
    int boxes = 0;
    QString title, text;
    QTimer answer;
    answer.setInterval(100);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++boxes;
        title = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(openMessageBoxes(), 1);
        box->accept();
    });
    answer.start();
    EXPECT_TRUE(waitFor([&] { return boxes >= 3; }, 10000));
    firstTimer.stop();
    secondTimer.stop();
    answer.stop();
    ErrorReport::setHandler(nullptr);
    EXPECT_GT(first.runs + second.runs, boxes); // the others were collected
    EXPECT_EQ(title, "ORBEX remote control");
    EXPECT_EQ(text, "Range check error");
}

QMessageBox* openErrorBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Errors raised until the end of an earlier test may have left a box open, or
// one waiting to be shown, that later errors would join.
void closeErrorBoxes() {
    QCoreApplication::processEvents();
    while (QMessageBox* box = openErrorBox()) {
        box->accept();
        QCoreApplication::processEvents();
    }
}

// Bad replies open one box after their handlers have returned; while it stays
// open the device's good replies still arrive, the watchdog keeps the device,
// and further errors are counted in the box instead of opening more boxes.
TEST_F(ShellFixture, ReceptionGoesOnWhileTheErrorBoxIsOpen) {
    ErrorReport::setHandler(showErrorBox);
    // Boxes that a fault leaves open, or opens inside a handler, must not hang
    // the test: they are closed now and then, later than this test needs.
    QTimer unblock;
    QObject::connect(&unblock, &QTimer::timeout, [] {
        if (QMessageBox* box = openErrorBox())
            box->close();
    });
    unblock.start(15000);
    TForm1& f = createForm();
    Pty& device = *ports[0];
    device.write("DEV64\r\n");
    ASSERT_TRUE(waitFor([&] { return f.Orbex_D->deviceType() == 64; }));

    device.write("BLK4294967295\r\nRLV2147483648\r\n");
    ASSERT_TRUE(waitFor([] { return openErrorBox() != nullptr; }));
    // Longer than the watchdog takes to lose a silent device.
    QElapsedTimer answering;
    answering.start();
    int position = 100;
    while (answering.elapsed() < 5000) {
        device.write("DEV64\r\nHP" + QByteArray::number(++position) + "\r\n");
        pumpEvents(250);
    }
    QMessageBox* box = openErrorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(f.Orbex_D->hPos(), quint32(position));
    EXPECT_EQ(f.Orbex_D->deviceType(), 64u);
    EXPECT_EQ(openMessageBoxes(), 1);
    EXPECT_EQ(box->text(), "Range check error\nDevice reply: BLK4294967295");
    EXPECT_TRUE(box->informativeText().startsWith("1 more error(s) since"))
        << qPrintable(box->informativeText());

    device.write("GLV4294967295\r\n");
    EXPECT_TRUE(waitFor([&] { return box->informativeText().startsWith("2 more"); }));
    EXPECT_TRUE(box->informativeText().endsWith("Range check error\nDevice reply: GLV4294967295"))
        << qPrintable(box->informativeText());
    EXPECT_EQ(openMessageBoxes(), 1);
    box->accept();
    // A reply after them: once it is taken, any second report would be open.
    device.write("HP999\r\n");
    ASSERT_TRUE(waitFor([&] { return f.Orbex_D->hPos() == 999; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(openMessageBoxes(), 0); // each bad reply was reported once
    ErrorReport::setHandler(nullptr);
}

// The box's text: the error's own text first, whole, then the reply that was
// being handled, if any; a box made narrow by a short text still has room for
// its whole title, and keeps it when more errors join it.
struct ErrorBoxCase {
    const char* reply; // none: the error arose outside any reply
    const char* text;
};

void PrintTo(const ErrorBoxCase& c, std::ostream* os) {
    *os << (c.reply ? c.reply : "no reply");
}

class ErrorBoxText : public ::testing::TestWithParam<ErrorBoxCase> {};

TEST_P(ErrorBoxText, NamesTheReplyBelowTheErrorAndKeepsTheTitleWhole) {
    const ErrorBoxCase c = GetParam();
    closeErrorBoxes();
    {
        std::optional<ErrorReport::Context> context;
        if (c.reply)
            context.emplace(QString::fromLatin1(c.reply));
        showErrorBox(QStringLiteral("Range check error"));
    }
    ASSERT_TRUE(waitFor([] { return openErrorBox() != nullptr; }));
    QMessageBox* box = openErrorBox();
    EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(ErrorReport::Context::current(), QString());
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    const auto titleFits = [&] {
        QCoreApplication::processEvents();
        return box->width() >= title.horizontalAdvance(box->windowTitle()) + 4 * title.height();
    };
    EXPECT_TRUE(titleFits()) << box->width();
    showErrorBox(QStringLiteral("x"));
    EXPECT_TRUE(box->informativeText().startsWith(QStringLiteral("1 more")));
    EXPECT_TRUE(titleFits()) << box->width();
    box->accept();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Replies, ErrorBoxText,
                         ::testing::Values(ErrorBoxCase{nullptr, "Range check error"},
                                           ErrorBoxCase{
                                               "HP3000000000",
                                               "Range check error\nDevice reply: HP3000000000"}));

} // namespace
