#include "kit/StatusLine.h"

#include <QEvent>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

StatusLine::StatusLine(const QString& text, int reservedLines, QWidget* parent)
    : WrappingLabel(text, parent)
    , reservedLines(std::max(reservedLines, 1))
{
}

int StatusLine::linesHeight(int lines) const
{
    // A line's height follows the fonts its text falls back to: measured on both scripts, one line each.
    QTextLayout layout(QStringLiteral("状态 Ag"), font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    const double height = line.isValid() ? line.height() : 0;
    layout.endLayout();
    return int(std::ceil(height * lines));
}

int StatusLine::heightForWidth(int width) const
{
    int& tallest = tallestAt[width];
    tallest = std::max({tallest, WrappingLabel::heightForWidth(width), linesHeight(reservedLines)});
    return tallest;
}

QSize StatusLine::minimumSizeHint() const
{
    return {0, linesHeight(reservedLines)};
}

void StatusLine::changeEvent(QEvent* event)
{
    // Another font lays every text out anew: the room held for the old one means nothing.
    if (event->type() == QEvent::FontChange)
        tallestAt.clear();
    WrappingLabel::changeEvent(event);
}
