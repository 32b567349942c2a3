#pragma once
// A rounded square holding a symbol: neutral, or washed in its tint (the signal colour when active without
// one).
#include <QWidget>

#include <optional>

#include "kit/core/DynamicColor.h"

class SymbolView;

class SymbolTile : public QWidget {
    Q_OBJECT
public:
    SymbolTile(const QString& symbol, std::optional<DynColor> tint, bool active, double size, QWidget* parent = nullptr);

    SymbolView* image() const { return symbolView; }
    std::optional<DynColor> tint() const { return tileTint; }
    bool active() const { return isActive; }
    void setActive(bool active);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void applyColours();

    SymbolView* symbolView;
    std::optional<DynColor> tileTint;
    bool isActive;
    double side;
};
