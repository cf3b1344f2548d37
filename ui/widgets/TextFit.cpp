// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <algorithm>

namespace TextFit {

namespace {

// Room kept between a button's text and its frame.
constexpr int ButtonPadding = 2;

// A font set in points has no pixel size of its own (pixelSize gives -1), so QFontInfo reports the
// pixel size it resolves to.
int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

QFont sized(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return font;
}

// A text fits when its horizontal advance is at most the width; an empty list fits any width.
bool fits(const QFont& font, const QStringList& texts, int width) {
    const QFontMetrics metrics(font);
    return std::all_of(texts.begin(), texts.end(), [&](const QString& text) {
        return metrics.horizontalAdvance(text) <= width;
    });
}

} // namespace

QFont fontFor(const QFont& base, const QStringList& texts, int width) {
    if (fits(base, texts, width))
        return base;
    // Shrinks one pixel at a time from one below the base size: a base of 12 tries 11, then 10,
    // and so on, stopping at the first size that fits or at 7. If the base is 7 or less, the loop
    // does not run and std::max raises the result to 7.
    int size = pixelSizeOf(base) - 1;
    while (size > MinPixelSize && !fits(sized(base, size), texts, width))
        --size;
    return sized(base, std::max(size, MinPixelSize));
}

Fitted fit(const QFont& base, const QString& text, int width, Qt::TextElideMode mode) {
    Fitted fitted;
    fitted.font = fontFor(base, {text}, width);
    // The text is elided only if it still overflows in the chosen font, which is then
    // MinPixelSize.
    fitted.text = QFontMetrics(fitted.font).elidedText(text, mode, width);
    fitted.elided = fitted.text != text;
    return fitted;
}

int textWidth(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->contentsRect().width();
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The style puts 4 pixels between an icon and the text.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return contents.width() - icon - 2 * ButtonPadding;
    }
    // For other widgets, the text gets the full width less the style's frame and the padding on
    // both sides.
    const int frame = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
    return widget->width() - 2 * frame - 2 * ButtonPadding;
}

} // namespace TextFit
