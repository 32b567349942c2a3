#pragma once
// The kit's focus ring against a control's title, read from pixels of the real window: a ring that runs through
// the first or last glyph of a link is what this catches.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QRect>

#include <optional>
#include <string>

#include "FocusRingPixels.h"
#include "KitTestSupport.h"
#include "kit/KitFocusRing.h"

// The part `area` of `window` (in its coordinates) as the window draws it at `scale`.
inline QImage renderedPart(QWidget* window, const QRect& area, double scale)
{
    QImage image(area.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// Where the ring of a focused control with a title (a button, a link) meets the title, read from pixels: the part of
// its window round it drawn with the ring shown, with the ring hidden, and with the ring hidden and the title taken
// away. What the title inks is what differs between the last two; the ring is what differs between the first two.
struct RingOverText {
    int pixels = 0;  // pixels inside the box the title inks that the ring changes
    QRect ring, text;  // both boxes, in the drawn part's pixels
};

inline std::optional<RingOverText> ringOverTitle(QAbstractButton* control, double scale)
{
    const QString title = control->text();
    if (title.isEmpty() || !KitFocusRing::shown(control))
        return std::nullopt;
    QWidget* window = control->window();
    const QRect area = QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-8, -8, 8, 8) & window->rect();
    const QImage ringShown = renderedPart(window, area, scale);
    KitFocusRing::setKeyboardInUse(false);
    const QImage ringHidden = renderedPart(window, area, scale);
    control->setText(QString());
    const QImage untitled = renderedPart(window, area, scale);
    control->setText(title);
    KitFocusRing::setKeyboardInUse(true);
    RingOverText met;
    met.ring = newRingIn(ringHidden, ringShown, ringShown.rect()).box;
    for (int y = 0; y < ringHidden.height(); ++y)
        for (int x = 0; x < ringHidden.width(); ++x)
            if (ringHidden.pixel(x, y) != untitled.pixel(x, y))
                met.text |= QRect(x, y, 1, 1);
    // Any pixel the ring changes counts, also one where its antialiased edge only tints a glyph.
    for (int y = met.text.top(); y <= met.text.bottom(); ++y)
        for (int x = met.text.left(); x <= met.text.right(); ++x)
            met.pixels += ringShown.pixel(x, y) != ringHidden.pixel(x, y);
    return met;
}

// Whether the ring of `control` leaves its title clear in both looks and at scales 1 and 2; what was found when not.
inline ::testing::AssertionResult ringClearOfTitle(QWidget* control)
{
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button)
        return ::testing::AssertionSuccess();
    for (const Appearance look : {Appearance::darkAqua, Appearance::aqua}) {
        AppearanceScope scope(look);
        for (const double scale : {1.0, 2.0}) {
            const std::optional<RingOverText> met = ringOverTitle(button, scale);
            if (!met || met->pixels == 0)
                continue;
            const auto box = [](const QRect& r) {
                return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                    std::to_string(r.height());
            };
            return ::testing::AssertionFailure()
                << met->pixels << " pixels of the title's box changed by the ring, \"" << button->text().toStdString() << "\" ("
                << (look == Appearance::aqua ? "light" : "dark") << ", scale " << scale << "; ring " << box(met->ring)
                << ", title " << box(met->text) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}
