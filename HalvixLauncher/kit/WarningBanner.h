#pragma once
// An amber rounded box around a message.
#include <QWidget>

class WarningBanner : public QWidget {
    Q_OBJECT
public:
    explicit WarningBanner(QWidget* message, QWidget* parent = nullptr);
    QWidget* message() const { return field; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* field;
};
