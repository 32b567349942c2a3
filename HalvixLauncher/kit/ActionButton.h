#pragma once
// The push button of pages and dialogs, in four kinds: primary (filled with the signal colour), secondary
// and ghost (a faint wash with a border), danger (red).
#include <QKeySequence>

#include "kit/HoverButton.h"
#include "kit/KitFocusRing.h"
#include "kit/core/ControlColors.h"

class ActionButton : public HoverButton, public KitFocusShape {
    Q_OBJECT
public:
    using Kind = ActionButtonKind;

    ActionButton(const QString& title, Kind kind, const QString& symbol = {}, QWidget* parent = nullptr);

    Kind kind() const { return buttonKind; }
    void setLabel(const QString& title);
    QString label() const { return text(); }
    QString symbol() const { return symbolName; }
    // A key that presses the button while its sheet is shown (Return, Escape).
    void setKeyEquivalent(const QKeySequence& key) { keyEquivalentSequence = key; }
    QKeySequence keyEquivalent() const { return keyEquivalentSequence; }
    // Whether a press of `key` (a Qt::Key) is this button's key equivalent; Enter counts as Return.
    bool answersKey(int key) const;
    // Sets the surface colours of the present state; animated or at once.
    void applySurface(bool animated);
    std::vector<DynColor> surfaceColors() const;
    // What the surface shows at this moment, mid-transition included.
    std::vector<DynColor> surfaceShown() const { return shownColours(surfaceColors()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // A primary button is filled with the accent, where a ring inside it would not show: its ring goes round it.
    QPainterPath focusRingMask() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void hoverChanged() override { applySurface(true); }
    void highlightChanged() override { applySurface(true); }
    void enabledChanged() override {}

private:
    Kind buttonKind;
    QString symbolName;
    QKeySequence keyEquivalentSequence;
};
