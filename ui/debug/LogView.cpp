// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogView.h"

#include "Cp1252.h"
#include "LineView.h"
#include "LogViewAccessible.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTime>
#include <malloc.h>

namespace {
// Room left of the text, as a text edit keeps around its document.
constexpr int Margin = 4;
// The separator between the arrival stamp and the reply, as in "12:03:04.005   OK".
const QString StampGap = QStringLiteral("   ");
} // namespace

// The accessibility factory is installed before the first view exists. Strong focus lets the arrow
// keys move the caret, and the scroll bars start at the end.
LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
    LogViewAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    updateScrollBars(true);
}

void LogView::appendLine(const QByteArray& reply, int arrivalMs) {
    // The layout is scheduled before the push. That way the "at end" state and the reading row are
    // read from scroll bars that still match the old line count. Example: with a limit of 3 and 3
    // lines held, a fourth line leads to dropOldest(1).
    scheduleLayout();
    // A copy of its own: the reply may share a larger buffer.
    m_lines.push_back({QByteArray(reply.constData(), reply.size()), arrivalMs});
    ++m_newLines;
    if (lineCount() > m_limit)
        dropOldest(lineCount() - m_limit);
}

void LogView::scheduleLayout() {
    // The scroll bars and the width follow once per pass of the event loop,
    // however many lines came in it.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    // Captured on the first line of a pass only; later lines in the same pass leave the snapshot
    // alone.
    m_following = atEnd();
    // The note row is subtracted, so the row names a kept line. dropOldest shifts it by the lines
    // it removes.
    m_readingRow = verticalScrollBar()->value() - noteRows();
    QMetaObject::invokeMethod(this, &LogView::layoutNewLines, Qt::QueuedConnection);
}

void LogView::layoutNewLines() {
    if (!m_layoutPending)
        return;
    m_layoutPending = false;
    // Clamped at 0 because the new lines may themselves have been dropped. With a limit of 5 and 8
    // lines arriving in one pass, m_newLines is 8 but only 5 lines are kept.
    const int firstNew = std::max(0, lineCount() - m_newLines);
    // The widest of the new lines; of a flood the last ones stand for all.
    for (int line = std::max(firstNew, lineCount() - 1000); line < lineCount(); ++line)
        m_widestPixels = std::max(m_widestPixels, fontMetrics().horizontalAdvance(lineText(line)));
    m_newLines = 0;
    updateScrollBars(m_following);
    viewport()->update();
    // Scrolled up, the rows in view stay in view while older ones go.
    if (!m_following) {
        // Example: a scroll value of 101 with the note row gave a reading row of 100. After 30
        // drops it is 70, and the value becomes 71.
        verticalScrollBar()->setValue(m_readingRow + noteRows());
        return;
    }
    // The current line follows the log, unless the user selected something.
    if (!hasSelection() && lineCount() > 0)
        m_anchor = m_cursor = Pos{lineCount() - 1, 0};
    if (firstNew < lineCount())
        LogViewAccessible::linesAdded(this, firstNew);
}

// count must not exceed lineCount(). A selection end that falls before the first kept line moves
// to {0, 0}. If only the anchor falls, the selection then runs from the top.
void LogView::dropOldest(int count) {
    m_lines.erase(m_lines.begin(), m_lines.begin() + count);
    m_dropped += count;
    m_readingRow -= count;
    for (Pos* p : {&m_anchor, &m_cursor}) {
        p->line -= count;
        if (p->line < 0)
            *p = Pos{};
    }
}

void LogView::clear() {
    // Swapping with an empty deque releases its blocks, which erase() alone may keep. Clearing
    // m_layoutPending makes an already queued layoutNewLines return at once.
    std::deque<Line>().swap(m_lines);
    m_dropped = 0;
    m_widestPixels = 0;
    m_anchor = m_cursor = Pos{};
    m_layoutPending = false;
    m_newLines = 0;
    updateScrollBars(true);
    viewport()->update();
    // The freed lines are many small blocks that the allocator keeps unless told.
    malloc_trim(0);
}

void LogView::setLineLimit(int lines) {
    // The limit is never below 1.
    m_limit = std::max(1, lines);
    if (lineCount() > m_limit) {
        // The drop is wrapped in a layout pass that is run at once. The reading position is
        // recorded before the lines go and restored right after, and the queued call later finds
        // nothing pending.
        scheduleLayout();
        dropOldest(lineCount() - m_limit);
        layoutNewLines();
    }
}

// Each call decodes the bytes again; no text is cached. A negative arrivalMs leaves the line
// without a stamp, and columns elsewhere count this full shown text, stamp included.
QString LogView::lineText(int line) const {
    const Line& l = m_lines[std::size_t(line)];
    QString text = LineView::withValueViews(Cp1252::decode(l.reply));
    if (l.arrivalMs >= 0)
        text.prepend(QTime::fromMSecsSinceStartOfDay(l.arrivalMs).toString(u"hh:mm:ss.zzz") +
                     StampGap);
    return text;
}

QString LogView::toPlainText() const {
    QStringList lines;
    lines.reserve(lineCount());
    for (int i = 0; i < lineCount(); ++i)
        lines << lineText(i);
    return lines.join(u'\n');
}

QString LogView::selectedText() const {
    // The defaulted comparison orders by line, then by column, so from is the earlier end
    // whichever way the user dragged.
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    QStringList parts;
    for (int line = from.line; line <= to.line && line < lineCount(); ++line) {
        const QString text = lineText(line);
        const int start = line == from.line ? from.column : 0;
        const int end = line == to.line ? to.column : int(text.size());
        parts << text.mid(start, end - start);
    }
    return hasSelection() ? parts.join(u'\n') : QString();
}

void LogView::selectAll() {
    m_anchor = Pos{};
    // In an empty log both ends stay at {0, 0}, which means no selection.
    m_cursor = lineCount() ? Pos{lineCount() - 1, int(lineText(lineCount() - 1).size())} : Pos{};
    viewport()->update();
}

void LogView::clearSelection() {
    m_anchor = m_cursor;
    viewport()->update();
}

// Matching is case-sensitive and the view does not scroll to the match. An empty text matches at
// column 0 of the first line, returning true with an empty selection.
bool LogView::find(const QString& text) {
    for (int line = 0; line < lineCount(); ++line) {
        const int column = int(lineText(line).indexOf(text));
        if (column >= 0) {
            m_anchor = {line, column};
            m_cursor = {line, column + int(text.size())};
            viewport()->update();
            return true;
        }
    }
    return false;
}

void LogView::select(Pos anchor, Pos caret) {
    m_anchor = clamped(anchor);
    m_cursor = clamped(caret);
    viewport()->update();
}

// An empty log gives {0, 0}. Otherwise the line is brought into range and the column into 0 to the
// length of that line's shown text.
LogView::Pos LogView::clamped(Pos pos) const {
    if (lineCount() == 0)
        return {};
    pos.line = std::clamp(pos.line, 0, lineCount() - 1);
    pos.column = std::clamp(pos.column, 0, int(lineText(pos.line).size()));
    return pos;
}

// The row count rounds up so that a partly shown bottom row counts: 100 px at 16 px per row gives
// 7. top is -1 while the note row is at the top, and the clamp turns it into 0.
std::pair<int, int> LogView::linesInView() const {
    const int top = verticalScrollBar()->value() - noteRows();
    const int rows = (viewport()->height() + rowHeight() - 1) / rowHeight();
    const int end = std::clamp(top + rows, 0, lineCount());
    return {std::clamp(top, 0, end), end};
}

QRect LogView::characterRect(Pos pos) const {
    const QString text = pos.line < lineCount() ? lineText(pos.line) : QString();
    const int row = pos.line + noteRows() - verticalScrollBar()->value();
    const int x = Margin - horizontalScrollBar()->value() + xOf(text, pos.column);
    // Past a line's end the cell is a blank's width, so a caret at the end still has a rectangle.
    const QChar c = pos.column < text.size() ? text[pos.column] : QChar(u' ');
    return {x, row * rowHeight(), fontMetrics().horizontalAdvance(c), rowHeight()};
}

void LogView::scrollToLine(int line) {
    if (isLineInView(line))
        return;
    const int row = line + noteRows();
    QScrollBar* bar = verticalScrollBar();
    // A line above the view is brought to the top; one below becomes the last full row. With 10
    // rows in view, row 50 gives a value of 41.
    bar->setValue(row < bar->value() ? row : row - rowsInView() + 1);
}

void LogView::moveCaret(int lines, bool extend) {
    if (lineCount() == 0)
        return;
    // The caret moves by whole lines and always lands on column 0, and the clamp stops it at the
    // first and last line.
    m_cursor = clamped({m_cursor.line + lines, 0});
    if (!extend)
        m_anchor = m_cursor;
    scrollToLine(m_cursor.line);
    viewport()->update();
    LogViewAccessible::caretMoved(this);
}

bool LogView::isLineInView(int line) const {
    const int row = line + noteRows() - verticalScrollBar()->value();
    return row >= 0 && (row + 1) * rowHeight() <= viewport()->height();
}

QString LogView::droppedNote() const {
    if (m_dropped == 0)
        return {};
    return tr("%1 older lines dropped: the log keeps the last %2")
        .arg(QLocale().toString(m_dropped), QLocale().toString(m_limit));
}

void LogView::copy() const {
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

// The enabled states are fixed when the menu is built. A menu kept for later would not follow a
// changed selection.
QMenu* LogView::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    QAction* copyAction = menu->addAction(tr("&Copy"), this, &LogView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu->addSeparator();
    QAction* all = menu->addAction(tr("Select All"), this, &LogView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(lineCount() > 0);
    return menu;
}

int LogView::rowHeight() const {
    // At least 1 pixel, because other methods divide by the row height.
    return std::max(1, fontMetrics().lineSpacing());
}

int LogView::rowsInView() const {
    return std::max(1, viewport()->height() / rowHeight());
}

bool LogView::atEnd() const {
    // This is also true when everything fits in view and the maximum is 0.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void LogView::updateScrollBars(bool keepEnd) {
    QScrollBar* bar = verticalScrollBar();
    // The range counts the note row. With a note, 100 lines and 20 rows in view, the range is 0 to
    // 81.
    const int rows = noteRows() + lineCount();
    bar->setPageStep(rowsInView());
    bar->setRange(0, std::max(0, rows - rowsInView()));
    if (keepEnd)
        bar->setValue(bar->maximum());
    QScrollBar* across = horizontalScrollBar();
    // The horizontal range covers the widest measured line plus both margins, scrolled one 'M'
    // width per step.
    const int width = m_widestPixels + 2 * Margin;
    across->setSingleStep(fontMetrics().horizontalAdvance(u'M'));
    across->setPageStep(viewport()->width());
    across->setRange(0, std::max(0, width - viewport()->width()));
}

int LogView::xOf(const QString& text, int column) const {
    return fontMetrics().horizontalAdvance(text.left(column));
}

// Points above the first line, on the note row or at a negative y, map to the start of the nearest
// line. Points below the last line map to its end.
LogView::Pos LogView::posAt(QPoint point) const {
    if (lineCount() == 0)
        return {};
    const int row = verticalScrollBar()->value() + point.y() / rowHeight();
    if (point.y() < 0 || row < noteRows())
        return {std::max(0, row - noteRows()), 0};
    const int line = row - noteRows();
    if (line >= lineCount())
        return {lineCount() - 1, int(lineText(lineCount() - 1).size())};
    const QString text = lineText(line);
    const int x = point.x() + horizontalScrollBar()->value() - Margin;
    int column = 0;
    // The nearest gap between characters.
    while (column < text.size() && (xOf(text, column) + xOf(text, column + 1)) / 2 < x)
        ++column;
    return {line, column};
}

// Only rows from the scroll value down to the viewport's bottom are drawn. Selected parts are
// drawn a second time over a highlight fill.
void LogView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QFontMetrics fm = fontMetrics();
    const int height = rowHeight();
    const int left = Margin - horizontalScrollBar()->value();
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    const int rows = noteRows() + lineCount();
    for (int row = verticalScrollBar()->value(), y = 0; row < rows && y < viewport()->height();
         ++row, y += height) {
        if (row < noteRows()) {
            QFont note = font();
            note.setItalic(true);
            p.setFont(note);
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(left, y + fm.ascent(), droppedNote());
            p.setFont(font());
            continue;
        }
        const int line = row - noteRows();
        const QString text = lineText(line);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(left, y + fm.ascent(), text);
        if (!hasSelection() || line < from.line || line > to.line)
            continue;
        const int start = line == from.line ? from.column : 0;
        const int end = line == to.line ? to.column : int(text.size());
        const int x = left + xOf(text, start);
        // A selected line end shows as a blank's width.
        const int tail = line < to.line ? fm.horizontalAdvance(u' ') : 0;
        p.fillRect(x, y, xOf(text, end) - xOf(text, start) + tail, height, palette().highlight());
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(x, y + fm.ascent(), text.mid(start, end - start));
    }
}

void LogView::resizeEvent(QResizeEvent* e) {
    // Read before the range is recomputed for the new height, so a log at its end stays at its
    // end.
    const bool follow = atEnd();
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars(follow);
}

void LogView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Measured again on the last lines: a pass over a long log would stall.
        m_widestPixels = 0;
        for (int line = std::max(0, lineCount() - 1000); line < lineCount(); ++line)
            m_widestPixels =
                std::max(m_widestPixels, fontMetrics().horizontalAdvance(lineText(line)));
        updateScrollBars(atEnd());
    }
}

void LogView::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Copy))
        copy();
    else if (e->matches(QKeySequence::SelectAll))
        selectAll();
    else if (e->matches(QKeySequence::MoveToStartOfDocument))
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    else if (e->matches(QKeySequence::MoveToEndOfDocument))
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)
        // Line by line, as a screen reader reads it; Shift selects whole lines.
        moveCaret(e->key() == Qt::Key_Up ? -1 : 1, e->modifiers() & Qt::ShiftModifier);
    else
        QAbstractScrollArea::keyPressEvent(e);
}

void LogView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    // A Shift-click keeps the anchor and so extends the selection. Other buttons are ignored here.
    m_cursor = posAt(e->position().toPoint());
    if (!(e->modifiers() & Qt::ShiftModifier))
        m_anchor = m_cursor;
    viewport()->update();
    LogViewAccessible::caretMoved(this);
}

void LogView::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint at = e->position().toPoint();
    // Dragging past an edge scrolls on.
    if (at.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (at.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_cursor = posAt(at);
    viewport()->update();
}

void LogView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || lineCount() == 0)
        return;
    // The word under the pointer: the characters between blanks.
    const Pos at = posAt(e->position().toPoint());
    const QString text = lineText(at.line);
    // The clamp keeps the column within the text before the characters around it are read.
    int start = std::min(at.column, int(text.size()));
    int end = start;
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    m_anchor = {at.line, start};
    m_cursor = {at.line, end};
    viewport()->update();
}
