#include "kit/KitColor.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "kit/KitAccessibility.h"

QColor toQColor(const Rgba& colour)
{
    return QColor::fromRgbF(float(colour.r), float(colour.g), float(colour.b), float(colour.a));
}

QColor resolved(const DynColor& colour)
{
    return toQColor(resolveNow(colour));
}

namespace {
constexpr const char* appearanceProperty = "kitAppearance";
}

Appearance appearanceOf(const QWidget* view)
{
    for (const QWidget* node = view; node; node = node->parentWidget()) {
        const QVariant forced = node->property(appearanceProperty);
        if (forced.isValid())
            return Appearance(forced.toInt());
    }
    return drawingAppearance();
}

QColor resolved(const QWidget* view, const DynColor& colour)
{
    return toQColor(colour.resolve(appearanceOf(view)));
}

void setViewAppearance(QWidget* view, std::optional<Appearance> appearance)
{
    view->setProperty(appearanceProperty, appearance ? QVariant(int(*appearance)) : QVariant());
    view->update();
}

void kitViewCreated()
{
    static const bool installed = [] {
        addAppearanceObserver([] {
            for (QWidget* widget : QApplication::allWidgets())
                widget->update();
        });
        installKitAccessibility();
        return true;
    }();
    (void)installed;
}

Appearance systemAppearance()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5 ? Appearance::darkAqua : Appearance::aqua;
}
