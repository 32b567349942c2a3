#pragma once
// A rounded card of rows with a hairline between each two of them.
#include <QList>
#include <QWidget>

class QVBoxLayout;

class SettingsGroup : public QWidget {
    Q_OBJECT
public:
    SettingsGroup(const QList<QWidget*>& rows, double separatorInset, QWidget* parent = nullptr);
    QVBoxLayout* stack() const { return rowStack; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* rowStack;
};
