#pragma once
// An image view showing one symbol in a tint that follows the appearance.
#include <QWidget>

#include "kit/core/DynamicColor.h"
#include "kit/core/FontWeight.h"

class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, double points, KitWeight weight, QWidget* parent = nullptr);

    QString symbol() const { return name; }
    void setSymbol(const QString& symbol);
    void setTint(const DynColor& tint);
    DynColor tint() const { return colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name;
    double points;
    KitWeight weight;
    DynColor colour;
};
