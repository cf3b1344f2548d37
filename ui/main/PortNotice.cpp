// SPDX-License-Identifier: GPL-3.0-or-later
#include "PortNotice.h"

#include "AccessibleControls.h"
#include "Orbex_d.h"
#include "PortDiagnosis.h"
#include "Unit_Orbex.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

PortNotice::PortNotice(TForm1* window, bool firstStart, SerialDeviceScanner devices)
    : QFrame(window), m_window(window), m_firstStart(firstStart), m_devices(std::move(devices)),
      m_text(new QLabel(this)), m_portsButton(new QPushButton(tr("Serial ports..."), this)) {
    setObjectName(QStringLiteral("PortNotice"));
    AccessibleControls::markAlert(this);
    setAccessibleName(tr("Serial port notice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The tooltip colours of the style become the bar's background and text colours, so it stands
    // apart from the page.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("PortNoticeIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    icon->setAccessibleName(tr("Information"));
    m_text->setObjectName(QStringLiteral("PortNoticeText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_portsButton->setObjectName(QStringLiteral("PortNoticeButton"));
    // The button does what the window's Serial ports menu entry does.
    connect(m_portsButton, &QPushButton::clicked, window->SerialPorts1, &QAction::trigger);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("PortNoticeClose"));
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(tr("Close"));
    close->setAccessibleName(tr("Close"));
    connect(close, &QToolButton::clicked, this, &PortNotice::dismiss);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 4, 4);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    row->addWidget(m_portsButton, 0, Qt::AlignVCenter);
    row->addWidget(close, 0, Qt::AlignTop);
    // Hidden until showPortState() finds something to tell.
    hide();

    // Above the pages, across the window.
    auto* area = new QWidget(window);
    // The window's current central widget moves into a column under this bar. The bar therefore
    // spans the window and pushes the pages down instead of covering them.
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(this);
    column->addWidget(window->takeCentralWidget(), 1);
    window->setCentralWidget(area);

    // Each change of the port's state is judged again; a refused write is shown as it comes.
    connect(window->Orbex_D, &TOrbex::portStateChanged, this, &PortNotice::showPortState);
    connect(window->Orbex_D, &TOrbex::writeRefused, this,
            [this](const QString& message) { tell(PortProblem::Other, message); });
}

void PortNotice::showPortState() {
    const PortKeeper& keeper = m_window->Orbex_D->portKeeper();
    // An open port ends the first start. The bar then shows only what the keeper says about the
    // unit behind the line, or goes away.
    if (keeper.state() == PortKeeper::State::Open) {
        m_firstStart = false;
        // A unit shared by the orbexd service may be away behind an open line.
        if (const QString unit = keeper.unitProblem(); !unit.isEmpty())
            tell(PortProblem::Other, unit);
        else
            dismiss();
        return;
    }
    // States other than Open and Waiting leave the bar as it is.
    if (keeper.state() != PortKeeper::State::Waiting)
        return;
    const int error = keeper.openErrorCode();
    const bool heldAtServer = keeper.inUseAtServer();
    // A line held at the server counts as busy whatever the open error code says.
    const PortProblem problem = heldAtServer ? PortProblem::Busy : portProblem(error);
    if (problem == PortProblem::Permission || problem == PortProblem::Busy) {
        m_firstStart = false;
        // The server's refusal and what frees the line, without the port's tag.
        const QString hint = heldAtServer ? keeper.problem()
                                                .section(QLatin1Char('\r'), 1)
                                                .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                          : openFailureHint(keeper.path(), error);
        // The hint may change while it stays (another holder).
        if (problem == m_shown || !m_told.contains(problem))
            tell(problem, hint);
        else
            dismiss();
        return;
    }
    // Only the first failure on first start looks for devices at all.
    if (std::exchange(m_firstStart, false) && m_devices.scan().isEmpty()) {
        tell(PortProblem::Missing,
             tr("No serial device was found. To try the program without the scan converter, "
                "start its emulator, for example \"orbex-devsim --link /tmp/ttyORBEX\", and "
                "start the program with \"ORBEX_COM1=/tmp/ttyORBEX orbex-remote\". To connect "
                "the real device, see \"Using a real device\" in the README "
                "(/usr/share/doc/orbex-remote/README.Debian)."));
        return;
    }
    // The no-device text stays through later failures until the port opens or the user closes it.
    if (m_shown != PortProblem::Missing)
        dismiss();
}

void PortNotice::tell(PortProblem problem, const QString& text) {
    // Recorded for the once-a-run rule in showPortState(); nothing removes it.
    m_told.insert(problem);
    m_shown = problem;
    m_text->setText(text);
    // The ports dialog helps with the machine's own ports only.
    m_portsButton->setVisible(problem == PortProblem::Permission || problem == PortProblem::Busy);
    show();
}

void PortNotice::dismiss() {
    // m_told is kept, so a closed reason does not come back when the same failure repeats.
    m_shown = PortProblem::None;
    hide();
}
