// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class TScrollBar;

// The text a bar's value label shows for a position.
using BarText = std::function<QString(int position)>;

// "Set value..." for a scroll bar: the user types the value as the bar's
// label shows it (with its unit), and the bar takes the position whose text
// comes nearest, as one scroll event. The dialog states the range and the
// step one position makes.
class BarValueDialog : public QDialog {
    Q_OBJECT
public:
    BarValueDialog(const QString& caption, int minimum, int maximum, int position, BarText text,
                   QWidget* parent = nullptr);

    QLineEdit* valueBox() const { return m_value; }
    // The position chosen; set once the dialog was accepted.
    std::optional<int> position() const { return m_position; }
    void accept() override;

    // The number in a value text ("-0.4us", "179°", "100%", "-64"), "." or
    // "," as its decimal mark.
    static std::optional<double> numberIn(const QString& text);
    // The position whose text's number lies nearest to `typed`; none when
    // `typed` holds no number or lies outside the range's texts.
    static std::optional<int> positionOf(const QString& typed, int minimum, int maximum,
                                         const BarText& text);

    // Offers the dialog on the bar: a "Set value..." item in its context
    // menu, and Enter while it has the focus.
    static void offerOn(TScrollBar* bar, const QString& caption, BarText text);

private:
    int m_minimum;
    int m_maximum;
    BarText m_text;
    QLineEdit* m_value;
    QLabel* m_problem;
    std::optional<int> m_position;
};
