#pragma once
// Whether the owner a watcher calls back (a sight's or a display link's view) is still whole. A widget destroyed
// while it is a shown window is closed and hidden by ~QWidget after the members of its own class are gone, and a
// watcher of that hide would call into them. While a base class's destructor runs, C++ makes the object one of
// that base class, so a cast to the class the watcher was given it as fails from then on.
#include <QObject>

class OwnerLife {
public:
    template <class Owner>
    explicit OwnerLife(Owner* owner)
        : object(owner)
        , whole([](const QObject* object) { return dynamic_cast<const Owner*>(object) != nullptr; })
    {
    }

    // False once the owner's destruction has gone past the class it was given as.
    bool ownerWhole() const { return whole(object); }

private:
    const QObject* object;
    bool (*whole)(const QObject*);
};
