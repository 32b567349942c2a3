#pragma once
// One row of the readiness popover (icon, title, status text, action) and the one-pixel line under its
// section headers.
#include <QPointer>
#include <QWidget>

#include "home/core/FlightReadiness.h"

class FlightTextButton;
class KitLabel;
class QAbstractAnimation;

class FlightRow : public QWidget {
    Q_OBJECT
public:
    // `detailsTitle`: the title becomes a button that emits detailsPressed.
    FlightRow(const QString& symbol, const QString& title, const QString& actionTitle, bool detailsTitle = false,
              QWidget* parent = nullptr);

    void setStatus(const FlightRowStatus& status);
    // The action's title (and its accessibility label), recoloured without animation.
    void setActionTitle(const QString& title);

    KitLabel* status;
    // The title as a label; null when a details button shows the title.
    KitLabel* name = nullptr;
    FlightTextButton* actionButton;
    bool hovering = false;
    // The status is pulsing while it is being checked.
    bool pulsing() const;

signals:
    void detailsPressed();

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void setHovering(bool hover);
    QPointer<QAbstractAnimation> pulse;
};

// A horizontal line one device pixel tall at the bottom edge.
class FlightHairline : public QWidget {
    Q_OBJECT
public:
    explicit FlightHairline(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// "01" and a title, then a line to the trailing edge.
QWidget* flightSection(const QString& index, const QString& title);
