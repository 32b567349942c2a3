#pragma once
// A text link: signal ink, brighter and underlined while the pointer is over it.
#include "kit/HoverButton.h"

class LinkButton : public HoverButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title, QWidget* parent = nullptr);

    QString linkText() const { return text(); }
    bool underlined() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    double disabledAlpha() const override { return 0.42; }
    void hoverChanged() override { update(); }
    void paintEvent(QPaintEvent*) override;
};
