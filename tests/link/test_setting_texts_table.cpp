// SPDX-License-Identifier: GPL-3.0-or-later
// The table of setting texts as a line of text reads it: names, values with
// runs of blanks collapsed, values out of range, the on-air flag.
#include "ParameterIndex.h"
#include "SettingTexts.h"

#include <gtest/gtest.h>

namespace {

namespace P = ParameterIndex;

struct LineCase {
    int index;
    quint32 from, to;
    const char* line;
    bool onAir;
};

class ChangeLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ChangeLines, ReadAsTheWindowShowsTheValues) {
    const LineCase& c = GetParam();
    EXPECT_EQ(SettingTexts::changeLine(c.index, c.from, c.to), QString::fromUtf8(c.line));
    EXPECT_EQ(SettingTexts::onAir(c.index), c.onAir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangeLines,
    ::testing::Values(
        LineCase{P::formatimage, 1, 2, "Output Standard: PAL (50 Hz) → NTSC J (59,94 Hz)", true},
        LineCase{P::hPos, 128, 140, "H. Pos: 0 → 12", false},
        LineCase{P::hPos, 3000000002U, 128, "H. Pos: out of range (3000000002) → 0", false},
        LineCase{P::formatimage, 3, 0, "Output Standard: out of range (3) → NTSC (59,94 Hz)", true},
        LineCase{P::oasp, 0, 1, "Under/Over Scan: Under Scan → Over Scan", false},
        LineCase{P::antiflicker, 0, 7, "Anti-Flicker Level: 0 → 7", false},
        LineCase{P::outsignal, 1, 2, "RGB/YUV Output: RGBs → RGsB", true},
        LineCase{P::genlockwanted, 0, 1, "Output Rate: internal → genlock", true},
        LineCase{P::numberexitaim, 0, 1, "Color Test Pattern: No → Yes", true},
        LineCase{P::freeze, 0, 1, "Freeze: 0 → 1", true},
        LineCase{P::loadingentry, 1, 0, "H. Sync Load: 75 Ohms → Hi-Z", false},
        LineCase{P::blackLevel, 128, 0, "Black Level: 63 → -64", false},
        LineCase{P::zhSiz, 0, 255, "Zoom H. size: 100% → 500%", false},
        LineCase{P::alighorgenlock, 63, 64, "H. Phase: -0.0us → 0.0us", false},
        LineCase{P::glkscp, 127, 255, "Subcarrier Phase: 179° → 360°", false},
        // Without a caption in the window: the property name and the number.
        LineCase{P::lineDuration, 1428, 4000000000U, "lineDuration: 1428 → 4000000000", false},
        // The whole-unit commands: on air where the output changes.
        LineCase{P::STADNBY, 0, 1, "STADNBY: 0 → 1", true},
        LineCase{P::factoryReset, 0, 1, "factoryReset: 0 → 1", true},
        LineCase{P::imageadjust, 0, 1, "imageadjust: 0 → 1", true},
        LineCase{P::remindcenter, 0, 1, "remindcenter: 0 → 1", true},
        LineCase{P::lockings, 0, 1, "lockings: 0 → 1", false},
        LineCase{P::memocentering, 0, 1, "memocentering: 0 → 1", false},
        LineCase{P::deletcentememo, 0, 1, "deletcentememo: 0 → 1", false},
        LineCase{P::addrdbg, 0x1234, 0x10000, "addrdbg: 4660 → out of range (65536)", false}));

// The window's own texts stay as it shows them, blanks and " :" included.
TEST(SettingTexts, TheWindowsTextsKeepTheirBlanks) {
    EXPECT_EQ(SettingTexts::caption(P::antiflicker), "Anti-Flicker Level :");
    EXPECT_EQ(
        SettingTexts::choices(P::formatimage),
        QStringList({"NTSC      (59,94 Hz)", "PAL         (50      Hz)", "NTSC  J  (59,94 Hz)"}));
    EXPECT_EQ(SettingTexts::valueText(P::oasp, 1), "Over   Scan");
    EXPECT_EQ(SettingTexts::choice(P::oasp, 5), "5");
    EXPECT_TRUE(SettingTexts::caption(P::lineDuration).isEmpty());
    EXPECT_TRUE(SettingTexts::choices(P::hPos).isEmpty());
}

} // namespace
