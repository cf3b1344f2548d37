// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>
#include <deque>
#include <utility>

class QMenu;

// The console's log: it keeps each reply line compact, as its bytes and its
// arrival time, and renders only the rows in view. Lines never wrap. It holds
// at most lineLimit() lines; the oldest go first, and a note above the first
// kept line counts them. Text can be selected with the mouse and copied.
class LogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int DefaultLineLimit = 1000000;

    // A place in the log: line index and character column of the shown text.
    struct Pos {
        int line = 0;
        int column = 0;
        auto operator<=>(const Pos&) const = default;
    };

    explicit LogView(QWidget* parent = nullptr);

    // A reply line as received; arrivalMs is its time of day in milliseconds,
    // or negative to show it without one.
    void appendLine(const QByteArray& reply, int arrivalMs = -1);
    void clear(); // also hands the memory back to the system
    int lineCount() const { return int(m_lines.size()); }
    qint64 droppedCount() const { return m_dropped; }
    int lineLimit() const { return m_limit; }
    void setLineLimit(int lines);

    // One line as shown, and the whole log as shown, lines ended by '\n' but the last.
    QString lineText(int line) const;
    QString toPlainText() const;
    QString selectedText() const;
    bool hasSelection() const { return m_anchor != m_cursor; }
    void selectAll();
    void clearSelection();
    // Selects the first occurrence of the text; false when there is none.
    bool find(const QString& text);
    // The line's whole height lies inside the view.
    bool isLineInView(int line) const;
    // The note above the kept lines, or empty while nothing was dropped.
    QString droppedNote() const;

    // The caret is the moving end of the selection; with no selection it
    // marks the current line, which follows the newest line while the log does.
    Pos caret() const { return m_cursor; }
    Pos anchor() const { return m_anchor; }
    void select(Pos anchor, Pos caret);
    // The lines at least partly in view: the first, and one past the last.
    std::pair<int, int> linesInView() const;
    // The place under a point of the viewport, and the character cell at a place.
    Pos posAt(QPoint point) const;
    QRect characterRect(Pos pos) const;
    void scrollToLine(int line);

    // Copy and Select All; the caller adds its own actions and owns the menu.
    QMenu* createStandardContextMenu();

public slots:
    void copy() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct Line {
        QByteArray reply;
        int arrivalMs;
    };

    int noteRows() const { return m_dropped > 0 ? 1 : 0; }
    int rowHeight() const;
    int rowsInView() const;
    void updateScrollBars(bool keepEnd);
    bool atEnd() const;
    void moveCaret(int lines, bool extend);
    Pos clamped(Pos pos) const;
    int xOf(const QString& text, int column) const;
    void dropOldest(int count);
    void scheduleLayout();
    void layoutNewLines();

    std::deque<Line> m_lines;
    qint64 m_dropped = 0;
    int m_limit = DefaultLineLimit;
    int m_widestPixels = 0;
    bool m_layoutPending = false;
    bool m_following = true; // at the end before the lines not yet laid out
    int m_readingRow = 0;    // the line at the top then, counted in the lines now kept
    int m_newLines = 0;
    Pos m_anchor;
    Pos m_cursor;
};
