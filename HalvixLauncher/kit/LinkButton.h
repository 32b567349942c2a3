#pragma once
// A text link: signal ink, brighter and underlined while the pointer is over it.
#include "kit/HoverButton.h"

class LinkButton : public HoverButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title, QWidget* parent = nullptr);

    QString linkText() const { return text(); }
    bool underlined() const;
    // A link that may be narrower than its text (a name from outside) shrinks down to a few characters and draws
    // the text elided so; Qt::ElideNone (the default) keeps it whole.
    void setElideMode(Qt::TextElideMode mode);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    double disabledAlpha() const override { return 0.42; }
    void hoverChanged() override { update(); }
    void paintEvent(QPaintEvent*) override;

private:
    Qt::TextElideMode elideMode = Qt::ElideNone;
};
