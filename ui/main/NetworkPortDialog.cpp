// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkPortDialog.h"

#include "NetworkLine.h"
#include "NetworkName.h"
#include "PortResolver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Port put in the Port field for a new line; when an edited line's name parses as an endpoint, its
// own port replaces this.
constexpr int DefaultPort = 4001;
} // namespace

NetworkPortDialog::NetworkPortDialog(const PortMap& map, const QString& editedName,
                                     int editedNumber, QWidget* parent)
    : QDialog(parent), m_map(map), m_editedName(editedName), m_host(new QLineEdit(this)),
      m_port(new QLineEdit(this)), m_protocol(new QComboBox(this)), m_number(new QComboBox(this)),
      m_problem(new QLabel(this)) {
    setObjectName(QStringLiteral("NetworkPortDialog"));
    setWindowTitle(editedName.isEmpty() ? tr("Add network port") : tr("Edit network port"));
    m_host->setObjectName(QStringLiteral("Host"));
    m_host->setPlaceholderText(tr("rack-3, 10.20.0.17 or [fd00::5]"));
    m_port->setObjectName(QStringLiteral("Port"));
    m_port->setText(QString::number(DefaultPort));
    m_protocol->setObjectName(QStringLiteral("Protocol"));
    m_protocol->addItem(tr("RFC 2217 (Telnet with COM port control)"), int(net::Scheme::Rfc2217));
    m_protocol->addItem(tr("raw TCP"), int(net::Scheme::Tcp));
    m_number->setObjectName(QStringLiteral("Number"));
    m_problem->setObjectName(QStringLiteral("Problem"));
    m_problem->setWordWrap(true);
    m_problem->hide();

    // When the edited name parses as an endpoint, its host, port and scheme fill the fields. A
    // host with a colon is an IPv6 address and gets its brackets back, so portName() rebuilds the
    // same form. Otherwise the defaults stay.
    if (const auto endpoint = net::parseEndpoint(editedName.toStdString())) {
        const QString host = QString::fromStdString(endpoint->host);
        m_host->setText(host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']')
                                                        : host);
        m_port->setText(QString::fromStdString(endpoint->port));
        m_protocol->setCurrentIndex(m_protocol->findData(int(endpoint->scheme)));
    }
    // The edited line's own number is passed so that it counts as free and is the one selected.
    fillNumbers(editedNumber);
    // An old complaint goes once the user changes what it was about.
    for (QLineEdit* field : {m_host, m_port})
        connect(field, &QLineEdit::textEdited, m_problem, &QWidget::hide);

    auto* form = new QFormLayout;
    form->addRow(tr("&Host:"), m_host);
    form->addRow(tr("&Port:"), m_port);
    form->addRow(tr("P&rotocol:"), m_protocol);
    form->addRow(tr("&COM number:"), m_number);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &NetworkPortDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    m_host->setFocus();
}

// Every number: the free ones plain, a held one with what holds it. A number
// that an ORBEX_COMn variable sets would not reach the line in this run: it
// is never offered first.
void NetworkPortDialog::fillNumbers(int chosen) {
    // 0 means no free number found yet; real numbers start at 1.
    int firstFree = 0;
    for (int n = 1; n <= PortMap::PortCount; ++n) {
        const QString holder = m_map.path(n);
        const QString variable = PortResolver::environmentPath(n);
        // The chosen number is shown plain even when held. For example, editing the line on com2
        // lists "com2", not "com2 (replaces ...)".
        const bool free = (holder.isEmpty() && variable.isEmpty()) || n == chosen;
        QString text = QStringLiteral("com%1").arg(n);
        if (!free)
            text = holder.isEmpty() ? tr("com%1 (ORBEX_COM%1 is %2)").arg(n).arg(variable)
                                    : tr("com%1 (replaces %2)").arg(n).arg(holder);
        m_number->addItem(text, n);
        if (free && firstFree == 0)
            firstFree = n;
    }
    // Items were added from 1 in order, so the index is the number minus one. With chosen 0, com1
    // to com3 held and com4 free, index 3 is picked. If nothing is free, firstFree stays 0 and
    // qMax falls back to com1.
    m_number->setCurrentIndex((chosen > 0 ? chosen : qMax(firstFree, 1)) - 1);
}

QString NetworkPortDialog::portName() const {
    // More than one colon can only be an IPv6 address: "fd00::5" becomes "[fd00::5]", while
    // "rack-3" or an already bracketed host is left as typed.
    QString host = m_host->text().trimmed();
    // An IPv6 address typed without its brackets.
    if (host.count(QLatin1Char(':')) > 1 && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const bool raw = m_protocol->currentData().toInt() == int(net::Scheme::Tcp);
    // The port text goes in as typed; accept() has checked it with portNumber() before the name is
    // used.
    return (raw ? QStringLiteral("tcp://") : QStringLiteral("rfc2217://")) + host +
           QLatin1Char(':') + m_port->text().trimmed();
}

int NetworkPortDialog::portNumber() const {
    bool ok = false;
    const int port = m_port->text().trimmed().toInt(&ok);
    // " 4001 " gives 4001; "70000", "0" or "abc" give 0.
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

void NetworkPortDialog::showProblem(const QString& problem) {
    // A '\r' in a problem text separates lines, and the label shows them as newlines. An empty
    // problem hides the label.
    m_problem->setText(QString(problem).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    m_problem->setVisible(!problem.isEmpty());
    // The dialog grows to hold the message: a window keeps its size when a
    // wrapped text appears, and would squeeze the fields to make room.
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

int NetworkPortDialog::number() const {
    return m_number->currentData().toInt();
}

void NetworkPortDialog::accept() {
    // The checks run in order: the port number, then the whole name as the port would read it,
    // then who holds the COM number. Each failure keeps the dialog open with the focus on the
    // field concerned.
    if (portNumber() == 0) {
        showProblem(tr("The port is a number from 1 to 65535, not \"%1\".")
                        .arg(NetworkLine::nameInMessage(m_port->text())));
        m_port->setFocus();
        m_port->selectAll();
        return;
    }
    const QString problem = NetworkLine::nameProblem(portName());
    // Called with an empty text too, so a message from an earlier try is cleared.
    showProblem(problem);
    if (!problem.isEmpty()) {
        m_host->setFocus();
        return;
    }
    const QString holder = m_map.path(number());
    // No question is asked when the number is free, held by the line being edited, or already held
    // by this very name.
    if (holder.isEmpty() || holder == m_editedName || holder == portName()) {
        QDialog::accept();
        return;
    }
    // The question is opened, not run, so nothing blocks. No only closes it, and it deletes itself
    // on close.
    auto* confirm = new QMessageBox(
        QMessageBox::Question, tr("Replace com%1").arg(number()),
        tr("com%1 is %2. Give com%1 to %3 instead?").arg(number()).arg(holder, portName()),
        QMessageBox::Yes | QMessageBox::No, this);
    confirm->setObjectName(QStringLiteral("ReplaceConfirmation"));
    confirm->setDefaultButton(QMessageBox::No);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    // Yes goes straight to QDialog::accept(), not this override, so the checks and the question
    // are not repeated.
    connect(confirm->button(QMessageBox::Yes), &QAbstractButton::clicked, this,
            [this] { QDialog::accept(); });
    confirm->open();
}
