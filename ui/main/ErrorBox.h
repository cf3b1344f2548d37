#pragma once

#include <QString>

// The application's standard error box: the error's text under the
// application title. The program goes on afterwards.
void showErrorBox(const QString& message);
