#pragma once
// The rounded pill behind a row's trailing status or toggle: radius 6, a one-point border.
#include <QWidget>

#include <optional>

#include "kit/core/DynamicColor.h"

class QPainter;

struct PillFill {
    DynColor background;
    DynColor border;
};

void paintPill(const QWidget* view, QPainter& painter, const QRectF& bounds, const std::optional<PillFill>& fill);

class PillView : public QWidget {
    Q_OBJECT
public:
    explicit PillView(QWidget* parent = nullptr);
    // No colours until the first status.
    void setFill(std::optional<PillFill> fill);
    std::optional<PillFill> fill() const { return colours; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<PillFill> colours;
};
