#pragma once
// One item of the main window's sidebar: symbol, name and keyboard shortcut, a wash while hovered and an
// accent wash while its page is shown. Collapsing leaves only the symbol.
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

#include "kit/HoverButton.h"

class KitLabel;
class SymbolView;

class SidebarNavigationButton : public HoverButton {
    Q_OBJECT
public:
    SidebarNavigationButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    void setCurrent(bool current);
    bool isCurrent() const { return current; }
    void setShortcut(const QString& shortcut);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return collapsed; }

    // Set by the owner; called every time the item is made current.
    std::function<void()> selectionChanged;

    SymbolView* iconView() const { return icon; }
    KitLabel* nameField() const { return name; }
    KitLabel* shortcutField() const { return shortcut; }
    double iconLeading() const { return leading; }

    QSize sizeHint() const override { return {150, 32}; }
    QSize minimumSizeHint() const override { return {0, 32}; }

protected:
    bool hoversWhenDisabled() const override { return true; }
    void hoverChanged() override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void updateColors();
    void layOutContent();
    void setLabelsAlpha(double alpha);

    SymbolView* icon;
    KitLabel* name;
    KitLabel* shortcut;
    bool current = false;
    bool collapsed = false;
    double leading = 10;
    QVariantAnimation collapse;
    double leadingFrom = 10, leadingTo = 10, alphaFrom = 1, alphaTo = 1;
};
