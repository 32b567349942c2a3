#pragma once
// Hairlines exactly one device pixel thick along the top edge, in the theme's border colour.
#include <QWidget>

// The whole width.
class PixelLine : public QWidget {
    Q_OBJECT
public:
    explicit PixelLine(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {0, 1}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// From `inset` to 16 points before the trailing edge: the line between two rows of a group.
class RowSeparator : public QWidget {
    Q_OBJECT
public:
    explicit RowSeparator(double inset, QWidget* parent = nullptr);
    double inset() const { return leading; }
    QSize sizeHint() const override { return {0, 1}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double leading;
};
