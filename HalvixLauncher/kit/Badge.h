#pragma once
// A small status pill: neutral, or filled with a check mark; an optional coloured dot otherwise.
#include <QWidget>

#include <optional>

#include "kit/core/DynamicColor.h"

class Badge : public QWidget {
    Q_OBJECT
public:
    explicit Badge(QWidget* parent = nullptr);

    QString text() const { return label; }
    void setText(const QString& text);
    bool filled() const { return isFilled; }
    void setFilled(bool filled);
    std::optional<DynColor> dot() const { return dotColour; }
    void setDot(std::optional<DynColor> dot);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void changed();

    QString label;
    bool isFilled = false;
    std::optional<DynColor> dotColour;
};
