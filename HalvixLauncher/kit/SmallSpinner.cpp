#include "kit/SmallSpinner.h"

#include <QPainter>

#include <cmath>

#include "kit/KitColor.h"
#include "kit/core/SystemColors.h"

namespace {
constexpr int spokes = 8;
}

SmallSpinner::SmallSpinner(QWidget* parent)
    : QWidget(parent)
{
    kitViewCreated();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer.setInterval(1000 / 12);
    connect(&timer, &QTimer::timeout, this, [this] {
        phase = (phase + 1) % spokes;
        update();
    });
}

void SmallSpinner::startAnimation()
{
    timer.start();
}

void SmallSpinner::stopAnimation()
{
    timer.stop();
}

void SmallSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double outer = std::min(width(), height()) / 2.0;
    QColor colour = resolved(this, SystemColors::label);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is darkest; the others fade behind it.
        const int age = (phase - i + spokes) % spokes;
        QColor spoke = colour;
        spoke.setAlphaF(float(colour.alphaF() * (1.0 - age / double(spokes) * 0.8)));
        const double angle = i * 2 * M_PI / spokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(spoke, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + direction * outer * 0.45, centre + direction * (outer - 0.9));
    }
}
