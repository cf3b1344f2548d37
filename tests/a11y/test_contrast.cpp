// SPDX-License-Identifier: GPL-3.0-or-later
// The custom-painted controls under a dark desktop palette: their texts and
// marks keep a readable contrast against what they are drawn on, and the
// light look stays as it is.
#include "Contrast.h"
#include "Debug.h"
#include "Orbex_d.h"
#include "Screenshot.h"
#include "ScrollBar.h"
#include "SmallCombo.h"
#include "Unit_Orbex.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

QPalette darkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    for (auto [role, colour] : {std::pair{QPalette::Window, window},
                                {QPalette::WindowText, text},
                                {QPalette::Base, base},
                                {QPalette::AlternateBase, window},
                                {QPalette::Text, text},
                                {QPalette::Button, window},
                                {QPalette::ButtonText, text},
                                {QPalette::ToolTipBase, window},
                                {QPalette::ToolTipText, text},
                                {QPalette::Light, QColor(90, 90, 90)},
                                {QPalette::Midlight, QColor(70, 70, 70)},
                                {QPalette::Dark, QColor(25, 25, 25)},
                                {QPalette::Mid, QColor(40, 40, 40)},
                                {QPalette::Shadow, QColor(10, 10, 10)},
                                {QPalette::Highlight, QColor(42, 130, 218)},
                                {QPalette::HighlightedText, Qt::white}})
        p.setColor(role, colour);
    return p;
}

// The application palette for one test, restored afterwards.
class AppPalette {
public:
    explicit AppPalette(const QPalette& palette) : m_saved(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~AppPalette() { QApplication::setPalette(m_saved); }
    AppPalette(const AppPalette&) = delete;
    AppPalette& operator=(const AppPalette&) = delete;

private:
    QPalette m_saved;
};

// The compact selector's arrow, as painted: its tip row against the button face.
std::pair<QColor, QColor> arrowAndFace(TSmallCombo* combo) {
    QWidget* button = combo->button();
    const QImage image = button->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    const int cx = button->width() / 2;
    const int cy = button->height() / 2;
    return {image.pixelColor(QPoint(cx, cy - 1) * dpr),
            image.pixelColor(QPoint(cx - 4, cy + 2) * dpr)};
}

// The stand-by caption's colours in both phases of its blink.
QList<QColor> standByCaptionColours(TForm1& form) {
    form.Orbex_D->ReceiveData("STBY1\r\n");
    QList<QColor> colours;
    for (int phase = 0; phase < 2; ++phase) {
        colours << form.Panel_StandBy->palette().color(QPalette::WindowText);
        form.BlinkStandBy();
    }
    return colours;
}

TEST(Contrast, FollowsTheGuidelinesFormula) {
    EXPECT_DOUBLE_EQ(Contrast::ratio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(Contrast::ratio(Qt::red, Qt::red), 1.0);
    EXPECT_NEAR(Contrast::ratio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    const QColor dark(53, 53, 53);
    EXPECT_GE(Contrast::ratio(Contrast::readable(Qt::red, dark, 4.5), dark), 4.5);
    EXPECT_EQ(Contrast::readable(Qt::white, dark, 4.5), QColor(Qt::white));
}

TEST(DarkPalette, CustomControlsKeepTheirContrast) {
    AppPalette dark(darkPalette());
    TForm1 form;
    form.Timer1->stop();
    form.Timer2->stop();
    form.show();
    const QColor window = form.palette().color(QPalette::Window);

    const auto [arrow, face] = arrowAndFace(form.SmallCombo_GLKREQ);
    EXPECT_GE(Contrast::ratio(arrow, face), Contrast::ForMarks) << arrow.name().toStdString();

    for (const QColor& caption : standByCaptionColours(form))
        EXPECT_GE(Contrast::ratio(caption, form.Panel_StandBy->palette().color(QPalette::Window)),
                  Contrast::ForText)
            << caption.name().toStdString();

    // The Status box has a background of its own; its texts follow it.
    const QPalette status = form.label_IFAM->palette();
    EXPECT_GE(Contrast::ratio(status.color(form.label_IFAM->foregroundRole()),
                              status.color(form.GroupBox1->backgroundRole())),
              Contrast::ForText);

    // A bar's focus frame.
    EXPECT_GE(Contrast::ratio(form.ScrollBar1->palette().color(QPalette::Highlight), window),
              Contrast::ForMarks);

    if (!screenshotFolder().isEmpty()) {
        form.PageControl1->setCurrentWidget(form.TabSheet_GenLock);
        EXPECT_TRUE(saveScreenshot(form, QStringLiteral("dark-palette")));
    }
}

TEST(LightPalette, CustomControlsLookAsDrawn) {
    TForm1 form;
    form.Timer1->stop();
    form.Timer2->stop();
    form.show();
    EXPECT_EQ(arrowAndFace(form.SmallCombo_GLKREQ).first, QColor(Qt::black));
    EXPECT_EQ(standByCaptionColours(form), (QList<QColor>{Qt::red, Qt::black}));
    EXPECT_EQ(form.Button_StandByOff->palette().color(QPalette::ButtonText), QColor(Qt::black));
}

// The fixed colours of the console and of the stand-by picture against what
// they are drawn on, in the light palette and in the dark one.
class BothPalettes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            dark.emplace(darkPalette());
    }

    std::optional<AppPalette> dark;
};

// The widget's colour for `role` in `group` against its own background.
qreal contrastOf(const QWidget* widget, QPalette::ColorGroup group, QPalette::ColorRole role) {
    const QPalette& p = widget->palette();
    return Contrast::ratio(p.color(group, role), p.color(group, widget->backgroundRole()));
}

TEST_P(BothPalettes, TheConsolesColouredTextsAreReadable) {
    TOrbex driver;
    TForm_debug console(&driver);
    console.show();
    const struct {
        QWidget* widget;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    } texts[] = {
        {console.Label1, QPalette::Active, QPalette::WindowText},         // "-> RS232"
        {console.Label_variable, QPalette::Active, QPalette::WindowText}, // the value's name
        {console.BitBtn_desactive_var, QPalette::Disabled, QPalette::ButtonText},
    };
    for (const auto& t : texts)
        EXPECT_GE(contrastOf(t.widget, t.group, t.role), Contrast::ForText)
            << t.widget->objectName().toStdString();
    EXPECT_FALSE(console.BitBtn_desactive_var->isEnabled()); // as it is read
}

TEST_P(BothPalettes, TheStandByPictureStandsOut) {
    TForm1 form;
    form.Timer1->stop();
    form.Timer2->stop();
    const QImage picture = form.Image1->pixmap().toImage();
    const QColor bar = picture.pixelColor(picture.width() / 2, picture.height() * 9 / 32);
    ASSERT_EQ(bar.alpha(), 255); // the middle of the symbol's upright bar
    EXPECT_GE(Contrast::ratio(bar, form.Panel_StandBy->palette().color(QPalette::Window)),
              Contrast::ForMarks)
        << bar.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Palettes, BothPalettes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

} // namespace
