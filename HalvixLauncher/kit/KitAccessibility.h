#pragma once
// Accessibility roles and values of kit views, for assistive technology.
#include <QAccessible>
#include <QString>

class QWidget;

void setAccessibilityRole(QWidget* view, QAccessible::Role role);
void setAccessibilityValue(QWidget* view, const QString& value);
QString accessibilityValue(const QWidget* view);

// Installs the interface factory that reports those roles and values; kitViewCreated() calls it.
void installKitAccessibility();
