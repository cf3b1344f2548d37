// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogViewAccessible.h"

#include "LogView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>
#include <algorithm>
#include <tuple>

namespace {

// The lines in view, the text a screen reader is offered: offsets count
// from the first of them, lines joined by '\n'. A log of a million lines is
// never joined whole.
class LinesInView {
public:
    // A new snapshot is built for each accessibility query, so every query costs time in
    // proportion to the lines in view.
    explicit LinesInView(const LogView* view) {
        std::tie(m_first, m_end) = view->linesInView();
        for (int line = m_first; line < m_end; ++line)
            m_lines << view->lineText(line);
        m_text = m_lines.join(u'\n');
    }

    const QString& text() const { return m_text; }

    int offsetOf(LogView::Pos pos) const {
        if (pos.line < m_first)
            return 0;
        if (pos.line >= m_end)
            return int(m_text.size());
        int offset = 0;
        for (int line = m_first; line < pos.line; ++line)
            offset += int(m_lines[line - m_first].size()) + 1;
        return offset + std::min(pos.column, int(m_lines[pos.line - m_first].size()));
    }

    // An offset equal to a line's length stays at that line's end rather than moving to the next
    // line's start. An excess on the last line is clamped. Example: offset 3 over "ab" and "cde"
    // gives {11, 0}.
    LogView::Pos posOf(int offset) const {
        for (int line = m_first; line < m_end; ++line) {
            const int length = int(m_lines[line - m_first].size());
            if (offset <= length || line + 1 == m_end)
                return {line, std::clamp(offset, 0, length)};
            offset -= length + 1;
        }
        return {m_first, 0};
    }

private:
    int m_first = 0;
    int m_end = 0;
    QStringList m_lines;
    QString m_text;
};

// The role is editable text, but state() marks it read-only. All offsets count only the lines
// currently in view.
class LogAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LogAccessible(LogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    LogView* view() const { return static_cast<LogView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // There is at most one selection, index 0. Ends outside the view are clamped to its bounds by
    // offsetOf.
    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (index != 0 || !view()->hasSelection())
            return;
        const LinesInView lines(view());
        // std::minmax keeps references: of values that outlive it.
        const auto anchor = view()->anchor();
        const auto caret = view()->caret();
        const auto [from, to] = std::minmax(anchor, caret);
        *startOffset = lines.offsetOf(from);
        *endOffset = lines.offsetOf(to);
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override { view()->clearSelection(); }
    // The offsets are read against the lines in view at the time of the call. select() then clamps
    // them into the log.
    void setSelection(int, int startOffset, int endOffset) override {
        const LinesInView lines(view());
        view()->select(lines.posOf(startOffset), lines.posOf(endOffset));
    }

    int cursorPosition() const override { return LinesInView(view()).offsetOf(view()->caret()); }
    // Anchor and caret get the same place, so setting the cursor removes any selection.
    void setCursorPosition(int position) override { setSelection(0, position, position); }

    QString text(int startOffset, int endOffset) const override {
        return LinesInView(view()).text().mid(startOffset, endOffset - startOffset);
    }
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    int characterCount() const override { return int(LinesInView(view()).text().size()); }

    QRect characterRect(int offset) const override {
        const QRect cell = view()->characterRect(LinesInView(view()).posOf(offset));
        // Accessibility expects screen coordinates, so the cell is mapped out of the viewport.
        return {view()->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inView = view()->viewport()->mapFromGlobal(point);
        // -1 reports a point outside the viewport.
        if (!view()->viewport()->rect().contains(inView))
            return -1;
        return LinesInView(view()).offsetOf(view()->posAt(inView));
    }
    void scrollToSubstring(int startIndex, int) override {
        view()->scrollToLine(LinesInView(view()).posOf(startIndex).line);
    }
    // The log is plain text: one run without attributes.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

// The match is by class name, which requires LogView to carry Q_OBJECT. nullptr lets Qt try its
// other factories.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className == QLatin1String("LogView"))
        return new LogAccessible(static_cast<LogView*>(object));
    return nullptr;
}

} // namespace

void LogViewAccessible::install() {
    // A function-local static is initialised exactly once, even across threads, so repeated
    // constructions register the factory only once.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
}

void LogViewAccessible::linesAdded(LogView* view, int first) {
    const LinesInView lines(view);
    // If the first new line lies below the view, its offset is the end of the text. The added text
    // is then empty and nothing is announced.
    const int offset = lines.offsetOf({first, 0});
    const QString added = lines.text().mid(offset);
    if (added.isEmpty())
        return;
    QAccessibleTextInsertEvent event(view, offset, added);
    QAccessible::updateAccessibility(&event);
}

void LogViewAccessible::caretMoved(LogView* view) {
    QAccessibleTextCursorEvent event(view, LinesInView(view).offsetOf(view->caret()));
    QAccessible::updateAccessibility(&event);
}
