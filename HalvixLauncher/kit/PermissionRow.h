#pragma once
// A settings row that is one button: symbol tile, name (with a status subtitle when it is the details of a
// toggle row), status badge and disclosure chevron. A click anywhere on it presses the row.
#include "kit/HoverButton.h"

class Badge;
class KitLabel;
class SymbolTile;
class SymbolView;

class PermissionRow : public HoverButton {
    Q_OBJECT
public:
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

private:
    void applySurface(bool animated);

    SymbolTile* symbolTile;
    KitLabel* nameField;
    KitLabel* subtitle;
    Badge* statusBadge;
    SymbolView* chevron;
};
