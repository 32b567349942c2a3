#pragma once
// A settings row that is one button: symbol tile, name (with a status subtitle when it is the details of a
// toggle row), status badge and disclosure chevron. A click anywhere on it presses the row.
#include "kit/HoverButton.h"
#include "kit/KitFocusRing.h"

class Badge;
class KitLabel;
class SymbolTile;
class SymbolView;

class PermissionRow : public HoverButton, public KitFocusShape {
    Q_OBJECT
public:
    // No settings row is lower than this.
    static constexpr int minimumHeight = 48;

    PermissionRow(const QString& symbol, const QString& name, const QString& purpose, QWidget* parent = nullptr);

    void setStatus(const QString& text, bool confirmed);

    Badge* badge() const { return statusBadge; }
    SymbolTile* tile() const { return symbolTile; }
    KitLabel* nameLabel() const { return nameField; }
    KitLabel* statusSubtitle() const { return subtitle; }
    SymbolView* disclosure() const { return chevron; }
    DynColor surfaceColor() const;
    // The wash at this moment, mid-transition included.
    DynColor surfaceShown() const { return shownColours({surfaceColor()}).front(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    double disabledAlpha() const override { return 0.5; }
    void hoverChanged() override { applySurface(true); }
    void highlightChanged() override { applySurface(true); }
    void enabledChanged() override { applySurface(true); }
    void paintEvent(QPaintEvent*) override;
    QPainterPath focusRingMask() const override;

private:
    void applySurface(bool animated);

    SymbolTile* symbolTile;
    KitLabel* nameField;
    KitLabel* subtitle;
    Badge* statusBadge;
    SymbolView* chevron;
};

// Size hints of a row that wraps `details` and keeps `trailingRoom` points at its trailing edge for a
// control: the details' width plus that room, and never lower than a settings row.
QSize wrappingRowSizeHint(const PermissionRow* details, int trailingRoom);
QSize wrappingRowMinimumSizeHint(const PermissionRow* details);
