#include "kit/WrappingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/SystemColors.h"

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent)
    : KitTextView(text, parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::setLineSpacing(double points)
{
    lineSpacing = points;
    updateGeometry();
}

void WrappingLabel::setParagraphSpacing(double points)
{
    paragraphSpacing = points;
    updateGeometry();
}

void WrappingLabel::setAlignment(Qt::Alignment newAlignment)
{
    alignment = newAlignment;
    update();
}

void WrappingLabel::setMaximumLineCount(int lines)
{
    maximumLines = std::max(lines, 0);
    updateGeometry();
    update();
}

WrappingLabel::Layout WrappingLabel::layOut(double width, const ParagraphVisitor& visit) const
{
    const QFontMetricsF metrics(font());
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(horizontal);
    Layout result;
    double& y = result.height;
    int lines = 0;
    int start = 0;
    const QStringList paragraphs = content.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size() && !result.truncated; ++p) {
        if (p > 0)
            y += paragraphSpacing;
        const double top = y;
        QTextLayout layout(paragraphs[p], font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (layout.lineCount() > 1)
                y += lineSpacing;
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
            if (maximumLines > 0 && ++lines == maximumLines) {
                // The last line allowed: whatever follows it is cut at its tail.
                const int shownEnd = line.textStart() + line.textLength();
                result.truncated = shownEnd < paragraphs[p].size() || p + 1 < paragraphs.size();
                break;
            }
        }
        layout.endLayout();
        if (paragraphs[p].isEmpty() && layout.lineCount() == 0) {
            y += metrics.height();
            ++lines;
            result.truncated = maximumLines > 0 && lines == maximumLines && p + 1 < paragraphs.size();
        }
        if (visit)
            visit(layout, start, top, result.truncated && layout.lineCount() > 0);
        start += int(paragraphs[p].size()) + 1;
    }
    return result;
}

QList<QTextLayout::FormatRange> WrappingLabel::paragraphFormats(int, int) const
{
    return {};
}

bool WrappingLabel::fitsWithinLineLimit(double width) const
{
    return !layOut(width).truncated;
}

int WrappingLabel::heightForWidth(int width) const
{
    return int(std::ceil(layOut(width).height));
}

QList<double> WrappingLabel::paragraphTops(double width) const
{
    QList<double> tops;
    layOut(width, [&tops](const QTextLayout&, int, double top, bool) { tops.append(top); });
    return tops;
}

double WrappingLabel::textTop() const
{
    return alignment & Qt::AlignVCenter ? std::round((height() - layOut(width()).height) / 2) : 0;
}

QSize WrappingLabel::sizeHint() const
{
    // Prefers one line per paragraph up to a comfortable measure; the layout narrows it.
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& paragraph : content.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    const int width = int(std::ceil(std::min(widest, 412.0)));
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    return {0, int(std::ceil(QFontMetricsF(font()).height()))};
}

void WrappingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(resolved(this, colour));
    painter.translate(0, textTop());
    const double lineWidth = std::max(1.0, double(width()));
    layOut(width(), [&](const QTextLayout& layout, int start, double, bool cut) {
        if (!cut) {
            layout.draw(&painter, QPointF(0, 0), paragraphFormats(start, int(layout.text().size())));
            return;
        }
        // The last line allowed ends with "…" after as much of the rest (later paragraphs joined by spaces) as fits.
        for (int i = 0; i + 1 < layout.lineCount(); ++i)
            layout.lineAt(i).draw(&painter, QPointF(0, 0));
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        const QString rest = content.mid(start + last.textStart()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QRectF box(0, last.y(), lineWidth, last.height());
        painter.drawText(box, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine,
                         QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, box.width()));
    });
}

