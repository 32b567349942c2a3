#include "kit/TechBackdrop.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include "kit/KitColor.h"
#include "kit/core/FlightTheme.h"
#include "kit/core/KitGeometry.h"
#include "kit/core/Palette.h"

TechBackdrop::TechBackdrop(QWidget* parent)
    : QWidget(parent)
{
    kitViewCreated();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TechBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double w = width(), h = height();
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, resolved(this, Palette::base));
    gradient.setColorAt(1, resolved(this, Palette::baseDeep));
    painter.fillRect(rect(), gradient);

    const KitPoint centre = techBackdropGlowCentre(w, h);
    const double radius = techBackdropGlowRadius(w, h);
    if (radius > 0) {
        QRadialGradient glow(QPointF(centre.x, centre.y), radius);
        glow.setColorAt(0, resolved(this, FlightTheme::withAlpha(Palette::signal, 0.07)));
        glow.setColorAt(1, resolved(this, FlightTheme::withAlpha(Palette::signal, 0)));
        painter.fillRect(rect(), glow);
    }
    for (const BackdropDot& dot : techBackdropDots(w, h)) {
        QColor white(255, 255, 255);
        white.setAlphaF(float(dot.alpha));
        painter.fillRect(QRectF(dot.rect.x, dot.rect.y, dot.rect.width, dot.rect.height), white);
    }
}

void TechBackdrop::mousePressEvent(QMouseEvent* event)
{
    frameDrag.press(this, event);
}

void TechBackdrop::mouseMoveEvent(QMouseEvent* event)
{
    frameDrag.move(this, event);
}

void TechBackdrop::mouseReleaseEvent(QMouseEvent*)
{
    frameDrag.release(this);
}
