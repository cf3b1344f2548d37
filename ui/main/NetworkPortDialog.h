// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PortMap.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

// Host, port, protocol and COM number of a line on the network. The name is
// checked as the port will read it; a COM number that another line holds is
// taken only once the user confirmed replacing it.
class NetworkPortDialog : public QDialog {
    Q_OBJECT
public:
    // `editedName` and `editedNumber` are the line being edited; empty and 0 for a new one.
    NetworkPortDialog(const PortMap& map, const QString& editedName, int editedNumber,
                      QWidget* parent = nullptr);

    // "tcp://HOST:PORT" or "rfc2217://HOST:PORT" as entered.
    QString portName() const;
    int number() const;

    void accept() override;

private:
    void fillNumbers(int chosen);
    // The port number entered, 1 to 65535; 0 for anything else.
    int portNumber() const;
    void showProblem(const QString& problem);

    PortMap m_map;
    QString m_editedName;
    QLineEdit* m_host;
    QLineEdit* m_port; // a text box: out-of-range input is refused with a message, not cut
    QComboBox* m_protocol;
    QComboBox* m_number;
    QLabel* m_problem;
};
