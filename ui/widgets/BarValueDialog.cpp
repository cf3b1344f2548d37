// SPDX-License-Identifier: GPL-3.0-or-later
#include "BarValueDialog.h"

#include "ScrollBar.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

namespace {

// Opens the dialog for a bar on Enter.
class EnterOpens : public QObject {
public:
    // The action is kept, not owned: the filter is parented to the bar, so both live as long as
    // the bar does.
    EnterOpens(QAction* open, QObject* parent) : QObject(parent), m_open(open) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Return and keypad Enter both count; the keypad flag is masked off, so any other
            // modifier (Shift, Ctrl) lets the key pass on to the bar.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // Returning true consumes the key, so the bar never sees this Enter as well.
                m_open->trigger();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAction* m_open;
};

} // namespace

BarValueDialog::BarValueDialog(const QString& caption, int minimum, int maximum, int position,
                               BarText text, QWidget* parent)
    : QDialog(parent), m_minimum(minimum), m_maximum(maximum), m_text(std::move(text)),
      m_value(new QLineEdit(this)), m_problem(new QLabel(this)) {
    setObjectName(QStringLiteral("BarValueDialog"));
    setWindowTitle(tr("Set value: %1").arg(caption));
    // The box starts with the current position's text, all selected, so typing replaces it at
    // once.
    m_value->setText(m_text(position));
    m_value->selectAll();
    // The step one position makes, where the range starts.
    const QString step = minimum < maximum
                             ? tr("%1 to %2 (one step)").arg(m_text(minimum), m_text(minimum + 1))
                             : m_text(minimum);
    // The step count is maximum minus minimum: a range of 0 to 200 reads "in 200 steps", with
    // texts taken from the two ends.
    auto* range = new QLabel(
        tr("%1 to %2, in %3 steps").arg(m_text(minimum), m_text(maximum)).arg(maximum - minimum),
        this);
    auto* steps = new QLabel(step, this);
    m_problem->setObjectName(QStringLiteral("Problem"));
    // Hidden until accept() finds no position for the typed text.
    m_problem->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accepted goes through the overridden accept(), which checks the text before the dialog
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(caption, m_value);
    layout->addRow(tr("Range"), range);
    layout->addRow(tr("Step"), steps);
    layout->addRow(m_problem);
    layout->addRow(buttons);
}

// Only the first number in the text is read: "-0.4us" gives -0.4, "1,5°" gives 1.5, and a text
// without digits gives none.
std::optional<double> BarValueDialog::numberIn(const QString& text) {
    static const QRegularExpression number(QStringLiteral("[-+]?\\d+(?:[.,]\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> BarValueDialog::positionOf(const QString& typed, int minimum, int maximum,
                                              const BarText& text) {
    const std::optional<double> wanted = numberIn(typed);
    if (!wanted)
        return std::nullopt;
    // The range is checked against the numbers shown at both ends, taken as min and max because
    // the texts may fall as the position rises.
    const std::optional<double> low = numberIn(text(minimum));
    const std::optional<double> high = numberIn(text(maximum));
    if (!low || !high || *wanted < std::min(*low, *high) || *wanted > std::max(*low, *high))
        return std::nullopt;
    std::optional<int> best;
    double bestDistance = 0;
    // Every position is scanned; a text without a number is skipped, and on equal distances the
    // lower position stays, as only a strictly smaller distance replaces it. With texts of p
    // tenths, "0.26" is 0.06 from position 2 and 0.04 from 3, so 3 is chosen.
    for (int p = minimum; p <= maximum; ++p) {
        const std::optional<double> shown = numberIn(text(p));
        if (!shown)
            continue;
        const double distance = std::fabs(*shown - *wanted);
        if (!best || distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

void BarValueDialog::accept() {
    m_position = positionOf(m_value->text(), m_minimum, m_maximum, m_text);
    // On a text with no position the dialog stays open, states the range and selects the text for
    // retyping; m_position stays empty.
    if (!m_position) {
        m_problem->setText(
            tr("Type a value from %1 to %2.").arg(m_text(m_minimum), m_text(m_maximum)));
        m_problem->show();
        m_value->setFocus();
        m_value->selectAll();
        return;
    }
    QDialog::accept();
}

void BarValueDialog::offerOn(TScrollBar* bar, const QString& caption, BarText text) {
    auto* open = new QAction(tr("Set value..."), bar);
    open->setObjectName(QStringLiteral("SetValue"));
    bar->addAction(open);
    // With this policy the bar's context menu lists its actions, here "Set value...".
    bar->setContextMenuPolicy(Qt::ActionsContextMenu);
    bar->installEventFilter(new EnterOpens(open, bar));
    connect(open, &QAction::triggered, bar, [bar, caption, text] {
        // A fresh modal dialog each time, so it reads the bar's current Min, Max and Position;
        // caption and text are copied into the lambda.
        BarValueDialog dialog(caption, bar->Min(), bar->Max(), bar->Position(), text, bar);
        if (dialog.exec() == QDialog::Accepted && dialog.position())
            bar->setPositionByUser(*dialog.position());
    });
}
