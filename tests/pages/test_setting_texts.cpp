// SPDX-License-Identifier: GPL-3.0-or-later
// The main window shows every setting's caption, choices and value labels
// exactly as the table of setting texts has them.
#include "CommandTable.h"
#include "MainWindowFixture.h"
#include "ParameterIndex.h"
#include "ParameterSettings.h"
#include "RadioGroup.h"
#include "SettingTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <climits>
#include <set>
#include <vector>

namespace {

namespace Param = ParameterIndex;

// Where the window shows a setting: the control that carries its caption
// (a box's title, a label's text, or a bar named by the caption beside it),
// the controls of its choices in the order of their values, and its value
// label.
enum class CaptionOn { Box, Label, BarBeside, Action };
// One row per setting. Where choiceControls is empty, the choices come from the radio group or the
// combo box instead. A null valueLabel means the row has no value label to check.
struct WindowPlace {
    int index;
    CaptionOn on;
    // How this name is used depends on on. It is a group box for Box, an optional label for Label,
    // or the bar for BarBeside. It is null only for the formatimage row.
    const char* captionControl;
    std::vector<const char*> choiceControls;
    const char* valueLabel;
};

// clang-format off
const WindowPlace Places[] = {
    {Param::hPos, CaptionOn::BarBeside, "ScrollBar1", {}, "Label_Hpos"},
    {Param::vPos, CaptionOn::BarBeside, "ScrollBar3", {}, "Label_Vpos"},
    {Param::hSiz, CaptionOn::BarBeside, "ScrollBar2", {}, "Label_Hsize"},
    {Param::vSiz, CaptionOn::BarBeside, "ScrollBar4", {}, "Label_Vsize"},
    {Param::zhPos, CaptionOn::BarBeside, "ScrollBar5", {}, "label_Zhpos"},
    {Param::zvPos, CaptionOn::BarBeside, "ScrollBar7", {}, "Label_zvpos"},
    {Param::zhSiz, CaptionOn::BarBeside, "ScrollBar6", {}, "label_Zhsize"},
    {Param::zvSiz, CaptionOn::BarBeside, "ScrollBar8", {}, "Label_zvsize"},
    {Param::blackLevel, CaptionOn::BarBeside, "ScrollBarBlackLevel", {}, "Label_blkl"},
    {Param::levelofred, CaptionOn::BarBeside, "ScrollBar10", {}, "Label_redlvl"},
    {Param::levelofgreen, CaptionOn::BarBeside, "ScrollBar11", {}, "Label_grenlvl"},
    {Param::levelofbleu, CaptionOn::BarBeside, "ScrollBar12", {}, "Label_bluelvl"},
    {Param::alighorgenlock, CaptionOn::BarBeside, "ScrollBar_genlock", {}, "Label_gen"},
    {Param::glkscp, CaptionOn::BarBeside, "ScrollBar_subcarries_phase", {}, "label_sous_porteuse"},
    {Param::antiflicker, CaptionOn::BarBeside, "ScrollBar14", {}, "Label_lvlantiflick"},
    {Param::oasp, CaptionOn::Box, "PAGE_UOVER_SCAN_prev",
     {"LMDRadioButton12", "LMDRadioButton13", "LMDRadioButton14"}, nullptr},
    {Param::hsmooth, CaptionOn::Box, "GroupBox6",
     {"LMDRadioButton_Horizontalsmooth_off", "LMDRadioButton_Horizontalsmooth_on"}, nullptr},
    {Param::rgbi, CaptionOn::Box, "RadioGroup_RGBI", {}, nullptr},
    {Param::loadingentry, CaptionOn::Box, "GroupBox2", {"LMDRadioButton1", "LMDRadioButton2"}, nullptr},
    {Param::possentrysog, CaptionOn::Box, "GroupBox3", {"LMDRadioButton4", "LMDRadioButton3"}, nullptr},
    {Param::formatimage, CaptionOn::Label, nullptr, {}, nullptr}, // the combo's buddy
    {Param::genlockwanted, CaptionOn::Label, "Label_GLKREQ", {"internal1", "genlock1"}, nullptr},
    {Param::outsignal, CaptionOn::Box, "RadioGroup_signal_sortie", {}, nullptr},
    {Param::numberexitaim, CaptionOn::Box, "GroupBox4", {"LMDRadioButton5", "LMDRadioButton6"}, nullptr},
    {Param::chgtgensig, CaptionOn::Box, "RadioGroup_gload", {}, nullptr},
    {Param::freeze, CaptionOn::Action, "Action_Freeze", {}, nullptr},
};
// clang-format on

class SettingTextsInWindow : public MainWindowFixture {
protected:
    QString shownCaption(const WindowPlace& p) {
        switch (p.on) {
        case CaptionOn::Box:
            return control<QGroupBox>(p.captionControl)->title();
        case CaptionOn::Label:
            if (p.captionControl)
                return control<QLabel>(p.captionControl)->text();
            // With no label named, the caption is the label whose buddy is ComboBox_OFMT. An empty
            // string comes back if no label has that buddy, and it then fails against a non-empty
            // caption.
            for (auto* label : form->findChildren<QLabel*>())
                if (label->buddy() == form->ComboBox_OFMT)
                    return label->text();
            return {};
        case CaptionOn::BarBeside: {
            // The caption label starts where its bar starts, just above or below it.
            const QRect bar = control<QWidget>(p.captionControl)->geometry();
            const QLabel* nearest = nullptr;
            int nearestGap = INT_MAX;
            for (auto* label : control<QWidget>(p.captionControl)
                                   ->parentWidget()
                                   ->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                const QRect r = label->geometry();
                // This is the vertical distance between label and bar, whichever side the label is
                // on. For example, a bar spanning rows 100–116 and a label spanning 120–132 give
                // max(4, -32) = 4. Overlapping rectangles give zero or less.
                const int gap = std::max(r.top() - bar.bottom(), bar.top() - r.bottom());
                // Only unnamed labels that share the bar's left edge qualify, which keeps out
                // named value labels such as Label_Hpos. The strict < keeps the first label found
                // when two gaps tie.
                if (r.x() == bar.x() && label->objectName().isEmpty() && gap < nearestGap) {
                    nearest = label;
                    nearestGap = gap;
                }
            }
            return nearest ? nearest->text() : QString();
        }
        case CaptionOn::Action:
            // This reads Action_Freeze whatever captionControl holds; only the freeze row uses
            // this case.
            return form->Action_Freeze->text();
        }
        // This is reached only if on holds a value outside the four enumerators.
        return {};
    }

    // Choices are gathered in value order. They come from the combo's items for formatimage, or
    // from the radio group's Items (each checked against its button's text), followed by any named
    // choice controls.
    QStringList shownChoices(const WindowPlace& p) {
        QStringList texts;
        if (p.index == Param::formatimage) {
            for (int i = 0; i < form->ComboBox_OFMT->count(); ++i)
                texts << form->ComboBox_OFMT->itemText(i);
        } else if (auto* group = form->findChild<TRadioGroup*>(p.captionControl)) {
            texts = group->Items();
            for (int i = 0; i < texts.size(); ++i)
                EXPECT_EQ(group->button(i)->text(), texts[i]);
        }
        for (const char* name : p.choiceControls) {
            // Names that are not buttons, such as the menu entries internal1 and genlock1, are
            // looked up as QAction instead.
            if (auto* button = form->findChild<QAbstractButton*>(name))
                texts << button->text();
            else
                texts << control<QAction>(name)->text();
        }
        return texts;
    }
};

TEST_F(SettingTextsInWindow, EveryCaptionAndChoiceIsTheTables) {
    std::set<int> placed;
    for (const WindowPlace& p : Places) {
        const QString name = CommandTable::propertyName(p.index);
        // Choices are joined with " | " so that a mismatch prints both whole lists side by side.
        EXPECT_EQ(shownCaption(p).toStdString(), SettingTexts::caption(p.index).toStdString())
            << name.toStdString();
        EXPECT_EQ(shownChoices(p).join(" | ").toStdString(),
                  SettingTexts::choices(p.index).join(" | ").toStdString())
            << name.toStdString();
        placed.insert(p.index);
    }
    // The freeze caption also sits on SpeedButton_Freeze. It is checked separately because each
    // row of Places names only one caption control.
    EXPECT_EQ(form->SpeedButton_Freeze->text(), SettingTexts::caption(Param::freeze));
    // No row of the table goes unchecked.
    for (int i = 0; i < CommandTable::ParameterCount; ++i)
        if (!SettingTexts::caption(i).isEmpty()) {
            EXPECT_TRUE(placed.count(i)) << CommandTable::propertyName(i).toStdString();
        }
}

TEST_F(SettingTextsInWindow, EveryValueLabelShowsTheTablesTextOverTheWholeRange) {
    // The device type reply comes first, so the value replies that follow are handled as for that
    // model.
    reply("DEV65");
    for (const WindowPlace& p : Places) {
        if (!p.valueLabel)
            continue;
        auto* label = control<QLabel>(p.valueLabel);
        // The loop includes the maximum itself, so a maximum of 255 means 256 replies for that
        // label.
        const int max = int(ParameterSettings::maximum(p.index));
        for (int v = 0; v <= max; ++v) {
            // Each reply is the setting's key followed by the value in decimal digits.
            reply(CommandTable::replyKey(p.index) + QByteArray::number(v));
            // ASSERT stops at the first wrong text instead of reporting every remaining value in
            // the range.
            ASSERT_EQ(label->text().toStdString(),
                      SettingTexts::valueText(p.index, v).toStdString())
                << p.valueLabel << " at " << v;
        }
    }
    // Errors collected by the fixture must stay empty over the whole sweep.
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
