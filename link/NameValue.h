// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Errors.h"

#include <QString>
#include <QtGlobal>
#include <functional>

// One "name=value" text, as device profiles and orbexctl's set read it, by
// one rule:
//  - the name is the text before the first "=", the value the text after it;
//    spaces and tabs around either are ignored;
//  - the value is a whole number in plain decimal: ASCII digits only, no
//    sign, no base prefix, no spaces or separators inside, at most
//    4294967295 (any parameter's field).
// Which names and which range a caller takes is the caller's rule: a profile
// takes property names only, within each setting's range; set takes property
// names and reply keys, and the device clamps.
namespace NameValue {

// A text that does not follow the rule; the message quotes it with control
// characters escaped.
class Error : public Exception {
    using Exception::Exception;
};

struct Pair {
    int index; // what `lookup` gave the name
    quint32 value;
};

// The name and the value of `text` as texts, blanks around either removed,
// by the first rule alone (a configuration file's values are not numbers).
struct Texts {
    QString name;
    QString value;
};
Texts split(const QString& text);

// Reads `text`; `lookup` gives a name's parameter index, or -1 for a name the
// caller does not take ("unknown setting").
Pair read(const QString& text, const std::function<int(const QString& name)>& lookup);

// `text` with control characters as \t, \n, \r or \xHH, so that an echoed
// input cannot break a line or move the cursor.
QString escaped(const QString& text);
// The same in double quotes.
QString quoted(const QString& text);

} // namespace NameValue
