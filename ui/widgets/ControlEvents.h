// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

// A plain event: the control that raised it.
using TNotifyEvent = std::function<void(QObject* Sender)>;
