#include "kit/KitAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr const char* roleProperty = "kitAccessibleRole";
constexpr const char* valueProperty = "kitAccessibleValue";

class KitAccessibleView : public QAccessibleWidget {
public:
    KitAccessibleView(QWidget* view, QAccessible::Role role)
        : QAccessibleWidget(view, role)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget()); button && button->isCheckable()) {
            state.checkable = true;
            state.checked = button->isChecked();
        }
        return state;
    }
};

QAccessibleInterface* kitInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    const bool hasValue = object->property(valueProperty).isValid();
    if (!role.isValid() && !hasValue)
        return nullptr;
    auto* view = static_cast<QWidget*>(object);
    const auto fallbackRole = qobject_cast<QAbstractButton*>(object) ? QAccessible::Button : QAccessible::Client;
    return new KitAccessibleView(view, role.isValid() ? QAccessible::Role(role.toInt()) : fallbackRole);
}

// An interface made before the view had a kit role or value is the standard one; dropping it lets the next
// query build the kit's.
void replaceStandardInterface(QWidget* view)
{
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(view);
    if (existing && !dynamic_cast<KitAccessibleView*>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace

void setAccessibilityRole(QWidget* view, QAccessible::Role role)
{
    view->setProperty(roleProperty, int(role));
    replaceStandardInterface(view);
}

void setAccessibilityValue(QWidget* view, const QString& value)
{
    view->setProperty(valueProperty, value);
    replaceStandardInterface(view);
}

QString accessibilityValue(const QWidget* view)
{
    return view->property(valueProperty).toString();
}

void installKitAccessibility()
{
    QAccessible::installFactory(kitInterface);
}
