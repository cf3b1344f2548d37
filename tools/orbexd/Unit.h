// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServiceConfig.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TOrbex;

// One unit of the service: the driver on its line, which keeps the unit's 59
// values and asks only "?" and "#" by itself, and the unit's state as the
// clients are told it. Knows nothing of clients: the socket face, the audit
// and later faces listen to its signals.
class Unit : public QObject {
    Q_OBJECT
public:
    enum class State { Connected, Lost, Absent, CannotOpen };

    explicit Unit(UnitConfig config, QObject* parent = nullptr);
    ~Unit() override;

    const UnitConfig& config() const { return m_config; }
    QString name() const { return m_config.name; }
    State state() const { return m_state; }
    // Why the line cannot be opened (CannotOpen only): the reason as the
    // window shows it, one line.
    QString reason() const { return m_reason; }
    quint32 value(int index) const;

    // "!STATE connected" ... without the line end.
    QByteArray stateLine() const;
    // What the unit would answer from its copy, with line ends: nothing while
    // it is not connected. A code alone or a read-only code gives its reply
    // line, "?" the type, the refresh request every reply line.
    QByteArray answerFromCopy(int index) const;
    QByteArray refreshFromCopy() const;

    // Sends a write of a client to the unit (a writable index).
    void write(int index, quint32 value);
    // Sends a client's raw console text as it stands.
    void sendRaw(const QByteArray& text);

signals:
    // Every reply line the unit sent, without its line end.
    void lineReceived(const QByteArray& line);
    // The unit reported the parameter (after its value was stored).
    void reported(int index);
    void stateChanged();

private:
    void updateState();
    void noteReport(int index);

    UnitConfig m_config;
    std::unique_ptr<TOrbex> m_driver;
    // Which parameters the unit reported since it last answered its type: it
    // is connected for the clients once its copy is whole, so that no client
    // reads a value the unit has not given yet.
    std::vector<bool> m_reported;
    State m_state = State::Lost;
    QString m_reason;
};
