#include "kit/WrappingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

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

double WrappingLabel::layOut(double width, const ParagraphVisitor& visit) const
{
    const QFontMetricsF metrics(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment);
    double y = 0;
    int start = 0;
    const QStringList paragraphs = content.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        if (p > 0)
            y += paragraphSpacing;
        const double top = y;
        QTextLayout layout(paragraphs[p], font());
        layout.setTextOption(option);
        layout.beginLayout();
        bool firstLine = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (!firstLine)
                y += lineSpacing;
            firstLine = false;
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (paragraphs[p].isEmpty() && layout.lineCount() == 0)
            y += metrics.height();
        if (visit)
            visit(layout, start, top);
        start += int(paragraphs[p].size()) + 1;
    }
    return y;
}

QList<QTextLayout::FormatRange> WrappingLabel::paragraphFormats(int, int) const
{
    return {};
}

int WrappingLabel::heightForWidth(int width) const
{
    return int(std::ceil(layOut(width)));
}

QList<double> WrappingLabel::paragraphTops(double width) const
{
    QList<double> tops;
    layOut(width, [&tops](const QTextLayout&, int, double top) { tops.append(top); });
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
    layOut(width(), [this, &painter](const QTextLayout& layout, int start, double) {
        layout.draw(&painter, QPointF(0, 0), paragraphFormats(start, int(layout.text().size())));
    });
}

