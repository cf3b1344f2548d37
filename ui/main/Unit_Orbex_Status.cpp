// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit_Orbex.h"

#include "AccessibleControls.h"
#include "DriverEvents.h"
#include "ElidedLabel.h"
#include "LayoutScale.h"
#include "Orbex_d.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr std::array<const char*, 9> InputFormatNames = {"no signal", "incompatible signal",
                                                         "VGA1 3501", "VGA2 4001",
                                                         "VGA3 4801", "SVGA",
                                                         "XGA",       "SXGA",
                                                         "UXGA"};
constexpr std::array<const char*, 3> OutputStandardNames = {"NTSC", "PAL", "NTSC J"};
constexpr std::array<const char*, 3> OutputFrameRates = {"59,94Hz", "50Hz", "59,94Hz"};
constexpr std::array<const char*, 4> GenlockStateNames = {"none", "Genlock", "Error", "Error"};
constexpr std::array<const char*, 4> GenlockFormatNames = {"No signal", "Wrong Signal",
                                                           "NTSC  59,94 Hz", "PAL   50 Hz"};

// Whether a row's controls show for the device type: the cover hides the
// output page's controls while no known device is there.
bool featureShown(TForm1::ModelFeatureRow row, quint32 deviceType) {
    // The switch names every row; a row value no case names reaches the final false, so its
    // controls hide.
    switch (row) {
    case TForm1::ModelFeatureRow::ComputerInputChoice:
    case TForm1::ModelFeatureRow::OutputSignalChoice:
        return DeviceModels::isKnown(deviceType);
    case TForm1::ModelFeatureRow::Genlock:
        return DeviceModels::hasGenlock(deviceType);
    // The cover is the inverse of the two choice rows, so for any device type either the cover or
    // both choices show, never both.
    case TForm1::ModelFeatureRow::OutputCover:
        return !DeviceModels::isKnown(deviceType);
    }
    return false;
}

// The table's text for a device value; a value past the table's end shows as
// its number, since the device may know more than this program.
template <std::size_t N> QString tableText(const std::array<const char*, N>& table, quint32 value) {
    // For example, InputFormatNames with value 5 gives "SVGA", while value 12 is past the nine
    // entries and gives "12".
    return value < N ? QString::fromLatin1(table[value]) : QString::number(value);
}

// The label is named so that it can be found by object name, and the layout reparents it to the
// layout's widget, which then owns it. Headings are bold and underlined; value labels keep the
// default font.
QLabel* addStatusLabel(QLayout* layout, const char* name, const QString& caption,
                       bool heading = false) {
    auto* label = new ElidedLabel(caption);
    label->setObjectName(QLatin1String(name));
    if (heading) {
        QFont font = label->font();
        font.setBold(true);
        font.setUnderline(true);
        label->setFont(font);
    }
    layout->addWidget(label);
    return label;
}

// The longest texts the value labels show with a device in its range: every
// table text with its prefix, and frequencies of up to FrequencyDigits digits.
// Longer ones (measurement values past any real signal) are shortened.
constexpr int FrequencyDigits = 6;

// A run of FrequencyDigits '8' characters stands in for any frequency of that many digits. The
// fixed texts match the ones frequence and format_lock_gen write, and "kHzi" includes the
// interlace suffix from inter().
QStringList longestStatusTexts() {
    const QString digits(FrequencyDigits, QLatin1Char('8'));
    QStringList texts = {QStringLiteral(" out of Range "),
                         QStringLiteral(" No video "),
                         QStringLiteral("Line Freq : %1kHzi").arg(digits),
                         QStringLiteral("Frame Freq : %1Hz").arg(digits),
                         QStringLiteral("Synchro H&V : H+V+"),
                         QStringLiteral("Synchro composite analogique"),
                         QStringLiteral("Frame Freq : %1 Hz").arg(digits),
                         QStringLiteral("Genlock freq : %1 Hz").arg(digits)};
    // Adds one text per table entry, each with the given prefix.
    const auto addAll = [&texts](const char* prefix, const auto& table) {
        for (const char* name : table)
            texts << QLatin1String(prefix) + QLatin1String(name);
    };
    // GenlockFormatNames also appears after "Format : " because format_lock_gen shows the
    // reference format in Label_OFMT while genlock is active.
    addAll("Format : ", InputFormatNames);
    addAll("Format : ", OutputStandardNames);
    addAll("Format : ", GenlockFormatNames);
    addAll("Frame Freq : ", OutputFrameRates);
    addAll("Genlock : ", GenlockStateNames);
    addAll("Genlock Format : ", GenlockFormatNames);
    return texts;
}

// Wide enough for the captions and the longest value texts, so that the box
// keeps its width whatever the device reports and the pages beside it stay put.
int statusTextWidth(const QList<QLabel*>& labels, const QFontMetrics& valueMetrics) {
    // Each caption is measured in its own label's font, so bold headings count at their real
    // width. The value texts are measured in valueMetrics; the result is the widest of all of
    // them.
    int width = 0;
    for (const QLabel* label : labels)
        width = qMax(width, label->fontMetrics().horizontalAdvance(label->text()));
    for (const QString& text : longestStatusTexts())
        width = qMax(width, valueMetrics.horizontalAdvance(text));
    return width;
}
} // namespace

// Builds the status box, fixes its width, inserts it first in the central layout, registers the
// genlock labels and binds the driver events. The labels must exist before the width is measured.
void TForm1::buildStatusPanel() {
    GroupBox1 = new QGroupBox(tr("Status"), centralWidget());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setBackgroundRole(QPalette::ToolTipBase);
    GroupBox1->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(GroupBox1);
    StaticText1 = addStatusLabel(layout, "StaticText1", QStringLiteral("Computer Input :"), true);
    label_IFAM = addStatusLabel(layout, "label_IFAM", QStringLiteral("Format : ...."));
    Label_line_freq =
        addStatusLabel(layout, "Label_line_freq", QStringLiteral("Line Freq : .... "));
    Label_frame_freq =
        addStatusLabel(layout, "Label_frame_freq", QStringLiteral("Frame Freq : ...."));
    Label_synchro = addStatusLabel(layout, "Label_synchro", QStringLiteral("Synchro : ...."));
    // The spacings separate the input, output and genlock sections.
    layout->addSpacing(8);
    StaticText2 = addStatusLabel(layout, "StaticText2", QStringLiteral("Output Format :"), true);
    Label_OFMT = addStatusLabel(layout, "Label_OFMT", QStringLiteral("Format : ...."));
    Label_frameout_freq =
        addStatusLabel(layout, "Label_frameout_freq", QStringLiteral("Frame Freq : ...."));
    layout->addSpacing(8);
    StaticText_GLKStatus =
        addStatusLabel(layout, "StaticText_GLKStatus", QStringLiteral("Genlock Status :"), true);
    Label_GLKACT = addStatusLabel(layout, "Label_GLKACT", QStringLiteral("Genlock : ...."));
    Label_GLKFAM = addStatusLabel(layout, "Label_GLKFAM", QStringLiteral("Genlock Format : ...."));
    Label_GLKFRQ = addStatusLabel(layout, "Label_GLKFRQ", QStringLiteral("Genlock Freq : ...."));
    // The stretch keeps the labels packed at the top when the box is taller than they need.
    layout->addStretch(1);
    // The labels are collected before deviceconnected is created below, so that hidden label adds
    // nothing to the minimum width. Headings are included.
    const QList<QLabel*> labels = GroupBox1->findChildren<QLabel*>();
    // label_IFAM has the plain value font, so its metrics stand for every value label.
    const int textWidth = statusTextWidth(labels, label_IFAM->fontMetrics());
    for (QLabel* label : labels)
        label->setMinimumWidth(textWidth);
    // minimumSizeHint now covers the label minimums plus the layout margins, so the fixed width
    // fits the widest text.
    GroupBox1->setFixedWidth(GroupBox1->minimumSizeHint().width());
    LayoutScale::keepMeasuredSize(GroupBox1);
    // The label stays hidden and outside the layout. Only its font's bold flag is used, as
    // Timer1Timer's blink phase.
    deviceconnected = new QLabel(GroupBox1);
    deviceconnected->setObjectName(QStringLiteral("deviceconnected"));
    deviceconnected->hide();
    // The central widget's layout must be a box layout; the status box goes to its first position.
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, GroupBox1);

    // Putting these under the Genlock row lets ApplyModelFeatures hide them on device types
    // without genlock.
    for (QLabel* label : {StaticText_GLKStatus, Label_GLKACT, Label_GLKFAM, Label_GLKFRQ})
        addModelFeatureControl(ModelFeatureRow::Genlock, label);

    // Most of the input measurement events lead to frequence, which rereads every value, so the
    // order in which they arrive does not change the result.
    bindDriverEvents<TForm1>(Orbex_D, this,
                             {
                                 {&TOrbex::OnDEVchange, &TForm1::Orbex_DDEVchange},
                                 {&TOrbex::OnUNITchange, &TForm1::Orbex_DUNITchange},
                                 {&TOrbex::OnILDchange, &TForm1::Orbex_DILDchange},
                                 {&TOrbex::OnIFDchange, &TForm1::Orbex_DIFDchange},
                                 {&TOrbex::OnISYNCchange, &TForm1::Orbex_DISYNCchange},
                                 {&TOrbex::OnIPSIGchange, &TForm1::Orbex_DIPSIGchange},
                                 {&TOrbex::OnIHPOLchange, &TForm1::Orbex_DIHPOLchange},
                                 {&TOrbex::OnIVPOLchange, &TForm1::Orbex_DIVPOLchange},
                                 {&TOrbex::OnIINTchange, &TForm1::Orbex_DIINTchange},
                                 {&TOrbex::OnIOORchange, &TForm1::Orbex_DIOORchange},
                                 {&TOrbex::OnIFAMchange, &TForm1::Orbex_DIFAMchange},
                                 {&TOrbex::OnGLKACTchange, &TForm1::Orbex_DGLKACTchange},
                                 {&TOrbex::OnGLKFAMchange, &TForm1::Orbex_DGLKFAMchange},
                                 {&TOrbex::OnGLKFRQchange, &TForm1::Orbex_DGLKFRQchange},
                             });
}

void TForm1::addModelFeatureControl(ModelFeatureRow row, QWidget* control) {
    // ModelFeatureControls must hold a list for every row. Widgets and actions share one list, and
    // ApplyModelFeatures tells them apart by qobject_cast.
    ModelFeatureControls[int(row)].append(control);
}

void TForm1::addModelFeatureControl(ModelFeatureRow row, QAction* item) {
    ModelFeatureControls[int(row)].append(item);
}

QString TForm1::polarite(quint8 flag) const {
    // Only 1 means positive; any other value shows "-".
    return flag == 1 ? QStringLiteral("+") : QStringLiteral("-");
}

QString TForm1::inter(quint8 flag) const {
    // A space rather than an empty string keeps the line-frequency text the same length for
    // progressive signals.
    return flag == 1 ? QStringLiteral("i") : QStringLiteral(" ");
}

void TForm1::frequence() {
    const quint64 clock = Orbex_D->freqMeasure();
    const quint64 line = Orbex_D->lineDuration();
    const quint64 frame = Orbex_D->frameDur();
    // This branch leaves label_IFAM to Orbex_DIOORchange. A zero line or frame duration skips only
    // its label, which then keeps its last text.
    if (Orbex_D->sigPresence() != 0 && Orbex_D->outOfRange() == 0) {
        if (line != 0)
            Label_line_freq->setText(QStringLiteral("Line Freq : %1kHz").arg(clock / line) +
                                     inter(Orbex_D->intSignal()));
        // In 64 bits: a product past 32 bits is out of the device's range,
        // and still gives the true quotient rather than an error.
        if (line != 0 && frame != 0)
            Label_frame_freq->setText(
                QStringLiteral("Frame Freq : %1Hz").arg(clock * 1000 / (line * frame)));
        // A syncKind past 3 leaves Label_synchro unchanged.
        switch (Orbex_D->syncKind()) {
        case 0:
            Label_synchro->setText(QStringLiteral("Synchro H&V : H") +
                                   polarite(Orbex_D->hSyncPos()) + QStringLiteral("V") +
                                   polarite(Orbex_D->vSyncPosP()));
            break;
        case 1:
            Label_synchro->setText(QStringLiteral("Synchro composite TTL"));
            break;
        case 2:
            Label_synchro->setText(QStringLiteral("Synchro SOG"));
            break;
        case 3:
            Label_synchro->setText(QStringLiteral("Synchro composite analogique"));
            break;
        default:
            break;
        }
        return;
    }
    // The branch is entered when there is no signal or outOfRange is nonzero. No video is tested
    // second, so it wins when both hold. With a signal present and outOfRange neither 0 nor 1,
    // label_IFAM keeps its text.
    if (Orbex_D->outOfRange() == 1)
        label_IFAM->setText(QStringLiteral(" out of Range "));
    if (Orbex_D->sigPresence() == 0)
        label_IFAM->setText(QStringLiteral(" No video "));
    Label_line_freq->clear();
    Label_frame_freq->clear();
    Label_synchro->clear();
}

// While genlock is active, the output follows the reference signal: the selector is locked and
// both labels show the reference format and frequency. Otherwise they show the device's own
// standard. freqhatsignref() / 100 truncates, so 5994 shows "59 Hz".
void TForm1::format_lock_gen() {
    if (GenlockActive) {
        ComboBox_OFMT->setEnabled(false);
        Label_OFMT->setText(QStringLiteral("Format : ") +
                            tableText(GenlockFormatNames, Orbex_D->famsignalref()));
        Label_frameout_freq->setText(
            QStringLiteral("Frame Freq : %1 Hz").arg(Orbex_D->freqhatsignref() / 100));
        return;
    }
    // A standard the selector does not list leaves it without a selection.
    const quint32 format = Orbex_D->formatimage();
    ComboBox_OFMT->setEnabled(true);
    // For example, with three items a format of 3 selects nothing, and tableText shows the labels
    // as "3".
    ComboBox_OFMT->setCurrentIndex(format < quint32(ComboBox_OFMT->count()) ? int(format) : -1);
    Label_OFMT->setText(QStringLiteral("Format : ") + tableText(OutputStandardNames, format));
    Label_frameout_freq->setText(QStringLiteral("Frame Freq : ") +
                                 tableText(OutputFrameRates, format));
}

// Shows or hides each registered control according to its row and the device type, and the genlock
// tab by the Genlock row. Objects that are neither a widget nor an action are skipped.
// UpdateToolHints runs last, after every visibility has changed.
void TForm1::ApplyModelFeatures() {
    const quint32 type = Orbex_D->deviceType();
    for (std::size_t row = 0; row < ModelFeatureControls.size(); ++row) {
        const bool shown = featureShown(ModelFeatureRow(row), type);
        for (QObject* control : ModelFeatureControls[row]) {
            if (auto* widget = qobject_cast<QWidget*>(control))
                widget->setVisible(shown);
            else if (auto* item = qobject_cast<QAction*>(control))
                item->setVisible(shown);
        }
    }
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_GenLock),
                                featureShown(ModelFeatureRow::Genlock, type));
    UpdateToolHints();
}

bool TForm1::IsKnownModel() const {
    return DeviceModels::isKnown(Orbex_D->deviceType());
}

void TForm1::ShowConnectionState(bool connected) {
    // Panel 1 carries the state text and panel 0 the icon; a connected device picks icon entry 5,
    // otherwise entry 4.
    const QString state = connected ? tr("Device connected") : tr("Device not connected");
    StatusPanels[1]->setText(state);
    // Screen readers hear the state once when it changes, not the blink.
    AccessibleControls::announceName(StatusPanels[1], state);
    // Stretched into 16 x 17 pixels, the rectangle 0,3 - 16,20.
    StatusPanels[0]->setPixmap(ImageList2[connected ? 5 : 4].pixmap(16, 16).scaled(
        16, 17, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// ShowConnectionState writes the steady text first, then the blink step may overwrite it. If the
// flag is not bold, it is set and "DEVICE NOT CONNECTED" shows. With no device, the next tick
// clears the flag, so the two texts alternate. With a device, the flag stays bold and "Device
// connected" stays, after at most one upper-case tick.
void TForm1::Timer1Timer() {
    disarmDebugHotKey();

    DeviceKnown = IsKnownModel();
    ShowConnectionState(DeviceKnown);

    // The hidden label's bold flag is the blink phase.
    QFont font = deviceconnected->font();
    if (!font.bold()) {
        font.setBold(true);
        StatusPanels[1]->setText(tr("DEVICE NOT CONNECTED"));
    } else if (DeviceKnown) {
        StatusPanels[1]->setText(tr("Device connected"));
    } else {
        font.setBold(false);
        StatusPanels[1]->setText(tr("Device not connected"));
    }
    deviceconnected->setFont(font);

    // Calling ShowAboutButtonState on every tick releases the About button within one tick after
    // its window closes.
    FreezeBlink();
    ShowAboutButtonState();
}

// A new device type can change which rows and the genlock tab show.
void TForm1::Orbex_DDEVchange() {
    ApplyModelFeatures();
}
void TForm1::Orbex_DUNITchange() {
    frequence();
}
void TForm1::Orbex_DILDchange() {
    frequence();
}
void TForm1::Orbex_DIFDchange() {
    frequence();
}
void TForm1::Orbex_DISYNCchange() {
    frequence();
}
void TForm1::Orbex_DIPSIGchange() {
    frequence();
}
void TForm1::Orbex_DIHPOLchange() {
    frequence();
}
void TForm1::Orbex_DIVPOLchange() {
    frequence();
}
void TForm1::Orbex_DIINTchange() {
    frequence();
}

// The family name is written before frequence, which replaces it with "out of Range" or "No video"
// when those apply, so the order matters.
void TForm1::Orbex_DIOORchange() {
    label_IFAM->setText(QStringLiteral("Format : ") +
                        tableText(InputFormatNames, Orbex_D->familySig()));
    frequence();
}

void TForm1::Orbex_DIFAMchange() {
    // A family change takes the same path as a range change.
    Orbex_DIOORchange();
}

void TForm1::Orbex_DGLKACTchange() {
    const quint32 state = Orbex_D->stategenlock();
    Label_GLKACT->setText(QStringLiteral("Genlock : ") + tableText(GenlockStateNames, state));
    // Only state 1 counts as active. GenlockActive is set before format_lock_gen, which reads it.
    GenlockActive = state == 1;
    format_lock_gen();
}

void TForm1::Orbex_DGLKFAMchange() {
    Label_GLKFAM->setText(QStringLiteral("Genlock Format : ") +
                          tableText(GenlockFormatNames, Orbex_D->famsignalref()));
    // The output labels show the reference format while genlock is active, so they are refreshed
    // as well.
    format_lock_gen();
}

void TForm1::Orbex_DGLKFRQchange() {
    Label_GLKFRQ->setText(
        QStringLiteral("Genlock freq : %1 Hz").arg(Orbex_D->freqhatsignref() / 100));
    // The reference frequency feeds the output frame label while genlock is active.
    format_lock_gen();
}
