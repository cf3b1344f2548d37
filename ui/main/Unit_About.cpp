// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_About.h"

#include "AboutPictures.h"
#include "LayoutScale.h"

#include <QGroupBox>
#include <QLabel>
#include <QShortcut>

// Global window pointer; this file only defines it, null at start.
TForm_About* Form_About = nullptr;

namespace {

// 234 = Image_Main's left 8 + width 217 + a 9 px gap; with RightWidth 257 the column ends at 491,
// 8 px inside the 499 px window.
constexpr int RightColumn = 234; // left edge of the heading and the groups
constexpr int RightWidth = 257;

// Places a label owned by parent at x, y; a positive width fixes the width and takes the height
// from sizeHint, otherwise adjustSize fits both to the text.
QLabel* placedLabel(const QString& text, QWidget* parent, int x, int y, int width = 0) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    if (width > 0)
        label->resize(width, label->sizeHint().height());
    else
        label->adjustSize();
    return label;
}

} // namespace

// CustomizeWindowHint drops the default decorations, so only the listed title, system menu,
// minimize and close appear; there is no maximize button, in keeping with the fixed size.
TForm_About::TForm_About(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form_About"));
    setWindowTitle(tr("About Factory Setting Orbex Remote Control"));
    setFixedSize(499, 320);
    // Children are placed by absolute pixel coordinates; LayoutScale::apply comes after every
    // build step, so all of them exist when it runs.
    buildPictures();
    buildSoftwareGroup();
    buildDeviceGroup();
    buildChecksumGroup();
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    LayoutScale::apply(this);
}

void TForm_About::buildPictures() {
    Image_Main = new QLabel(this);
    Image_Main->setGeometry(8, 8, 217, 283);
    Image_Main->setPixmap(paintAboutPicture());

    ImageList1 = {paintModelPicture(0), paintModelPicture(1)};
    // Empty until the title timer shows a model; no background of its own, so
    // Image_Main shows through around the model picture.
    Image_incrementale = new QLabel(this);
    // 156 = 8 + 217 - 65 - 4: the 65 px square sits 4 px inside Image_Main's top-right corner.
    Image_incrementale->setGeometry(8 + 217 - 65 - 4, 8 + 4, 65, 65);
    Image_incrementale->setAlignment(Qt::AlignCenter);
    Image_incrementale->raise();

    Panel1 = new QLabel(tr("Orbex Remote Control"), this);
    Panel1->setGeometry(RightColumn, 8, RightWidth, 34);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAlignment(Qt::AlignCenter);
    QFont bold = Panel1->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    Panel1->setFont(bold);
}

void TForm_About::buildSoftwareGroup() {
    GroupBox_SoftWare = new QGroupBox(tr("SoftWare"), this);
    GroupBox_SoftWare->setGeometry(RightColumn, 48, RightWidth, 48);
    Label_Version = placedLabel(tr("Version : ?.?.?.?"), GroupBox_SoftWare, 12, 22, 230);
}

void TForm_About::buildDeviceGroup() {
    GroupBox2 = new QGroupBox(tr("Device"), this);
    GroupBox2->setGeometry(RightColumn, 102, RightWidth, 96);

    label_verupd = placedLabel(tr("Version : ?.?"), GroupBox2, 12, 22, 230);
    QFont versionFont = label_verupd->font();
    versionFont.setPixelSize(13);
    label_verupd->setFont(versionFont);
    // placedLabel took the height from the old font's sizeHint, so the 13 px font needs the height
    // recomputed.
    label_verupd->resize(label_verupd->width(), label_verupd->sizeHint().height());

    Label_Output_SDI = placedLabel(tr("- SDI"), GroupBox2, 12, 46);
    // The SDI and LAN names start disabled (grey), and the SDI leader starts hidden.
    Label_Output_SDI->setEnabled(false);
    // The dotted leader runs from the option's name to "installed". Aligned
    // right, so whatever does not fit is cut from the dots, never the word.
    const int leaderLeft = Label_Output_SDI->x() + Label_Output_SDI->width() + 4;
    // The 58 dots run past the room left of the word; the label's right edge ends 10 px short of
    // the group's right edge, at 247.
    Label_installed_Output_SDI =
        placedLabel(QString(58, QLatin1Char('.')) + tr("installed"), GroupBox2, leaderLeft, 46,
                    RightWidth - 10 - leaderLeft);
    Label_installed_Output_SDI->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_installed_Output_SDI->hide();

    Label_Carte_LAN = placedLabel(tr("- LAN"), GroupBox2, 12, 68);
    Label_Carte_LAN->setEnabled(false);
}

void TForm_About::buildChecksumGroup() {
    GroupBox_checksums = new QGroupBox(tr("Checksums"), this);
    GroupBox_checksums->setGeometry(RightColumn, 204, RightWidth, 87);
    // Two columns: the left one spans 12 to 122, leaving 12 px before the right one at 134; rows
    // are 20 px apart, three on the left and two on the right.
    constexpr int Left = 12;
    constexpr int Right = 134;
    constexpr int Width = 110;
    label_k = placedLabel(tr("K = ..."), GroupBox_checksums, Left, 20, Width);
    Label_V = placedLabel(tr("V = ..."), GroupBox_checksums, Left, 40, Width);
    label_I = placedLabel(tr("I  = ..."), GroupBox_checksums, Left, 60, Width);
    Label_S = placedLabel(tr("S = ..."), GroupBox_checksums, Right, 20, Width);
    Label_F = placedLabel(tr("F = ..."), GroupBox_checksums, Right, 40, Width);
}
