#include "kit/DeferredPage.h"

#include <QEvent>
#include <QLayout>

#include <utility>

DeferredPage::DeferredPage(std::function<void(QWidget& page)> build, QWidget* parent)
    : QWidget(parent)
    , build(std::move(build))
{
}

void DeferredPage::ensureBuilt()
{
    if (!build)
        return;
    const auto making = std::exchange(build, nullptr);
    making(*this);
    // Shown already (by its window), the new children are shown now rather than on a later turn of the event
    // loop, so no frame shows the page empty.
    if (isVisible()) {
        if (layout())
            layout()->activate();
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }
    if (onBuilt)
        onBuilt();
}

void DeferredPage::ensureBuilt(QWidget* page)
{
    if (auto* deferred = qobject_cast<DeferredPage*>(page))
        deferred->ensureBuilt();
}

void DeferredPage::setVisible(bool visible)
{
    // Built before it becomes visible, so its first frame is complete.
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

bool DeferredPage::event(QEvent* event)
{
    // Shown along with its window, which does not go through setVisible().
    if (event->type() == QEvent::Show)
        ensureBuilt();
    return QWidget::event(event);
}
