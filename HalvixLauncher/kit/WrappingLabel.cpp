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

WrappingLabel::Layout WrappingLabel::layOut(double width, QPainter* painter, QList<double>* tops) const
{
    const QFontMetricsF metrics(font());
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(horizontal);
    Layout result;
    double& y = result.height;
    int lines = 0;
    const QStringList paragraphs = content.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size() && !result.truncated; ++p) {
        if (p > 0)
            y += paragraphSpacing;
        if (tops)
            tops->append(y);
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
        if (!painter)
            continue;
        const int drawn = layout.lineCount() - (result.truncated && layout.lineCount() > 0 ? 1 : 0);
        for (int i = 0; i < drawn; ++i)
            layout.lineAt(i).draw(painter, QPointF(0, 0));
        if (result.truncated && layout.lineCount() > 0) {
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            QString rest = paragraphs[p].mid(last.textStart());
            for (int q = p + 1; q < paragraphs.size(); ++q)
                rest += QLatin1Char(' ') + paragraphs[q];
            const QRectF box(0, last.y(), std::max(1.0, width), last.height());
            painter->drawText(box, int(horizontal) | Qt::AlignTop | Qt::TextSingleLine,
                              metrics.elidedText(rest, Qt::ElideRight, box.width()));
        }
    }
    return result;
}

bool WrappingLabel::fitsWithinLineLimit(double width) const
{
    return !layOut(width, nullptr, nullptr).truncated;
}

int WrappingLabel::heightForWidth(int width) const
{
    return int(std::ceil(layOut(width, nullptr, nullptr).height));
}

QList<double> WrappingLabel::paragraphTops(double width) const
{
    QList<double> tops;
    layOut(width, nullptr, &tops);
    return tops;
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
    if (alignment & Qt::AlignVCenter)
        painter.translate(0, std::round((height() - layOut(width(), nullptr, nullptr).height) / 2));
    layOut(width(), &painter, nullptr);
}

