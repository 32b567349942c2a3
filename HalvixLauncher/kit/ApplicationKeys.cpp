#include "kit/ApplicationKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace {

std::vector<ApplicationKeys*>& living()
{
    static std::vector<ApplicationKeys*> all;
    return all;
}

QKeySequence pressed(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(event->key())));
}

} // namespace

ApplicationKeys::ApplicationKeys(QObject* parent)
    : QObject(parent)
{
    living().push_back(this);
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationKeys::~ApplicationKeys()
{
    std::erase(living(), this);
}

void ApplicationKeys::add(const QKeySequence& key, std::function<void()> action)
{
    entries.push_back({key, std::move(action)});
}

bool ApplicationKeys::claims(const QKeyEvent* event)
{
    return std::any_of(living().begin(), living().end(),
                       [event](const ApplicationKeys* keys) { return keys->entryFor(event) != nullptr; });
}

const ApplicationKeys::Entry* ApplicationKeys::entryFor(const QKeyEvent* event) const
{
    const QKeySequence key = pressed(event);
    for (const Entry& entry : entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

bool ApplicationKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Entry* entry = entryFor(key);
    if (!entry)
        return false;
    // Claiming the override keeps every window shortcut and widget off the key; the press itself acts.
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    event->accept();
    if (!key->isAutoRepeat() && entry->action)
        entry->action();
    return true;
}
