// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServiceConfig.h"

#include <QString>
#include <QStringList>

// orbexd's command line and the places that follow from it.
struct ServiceOptions {
    enum class Action { Run, Check, Help, Version, Usage };

    Action action = Action::Run;
    ServiceConfig::Scope scope = ServiceConfig::Scope::User;
    QString configFile; // given or the default of the scope
    QString text;       // the help text, or what is wrong with the command line

    // `arguments` without the program's name.
    static ServiceOptions read(const QStringList& arguments);
    static QString help();

    // $ORBEXD_SOCKET; else $XDG_RUNTIME_DIR/orbexd/orbexd.sock (user) or
    // /run/orbexd/orbexd.sock (system).
    QString socketPath() const;
};
