#pragma once
// A rounded card (radius 8) of rows with a hairline between each two of them; the rows lie edge to edge.
#include <QList>
#include <QWidget>

#include "kit/RoundedSurface.h"

class QVBoxLayout;

class SettingsGroup : public QWidget, public RoundedSurface {
    Q_OBJECT
public:
    SettingsGroup(const QList<QWidget*>& rows, double separatorInset, QWidget* parent = nullptr);
    QVBoxLayout* stack() const { return rowStack; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* rowStack;
};
