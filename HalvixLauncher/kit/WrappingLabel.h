#pragma once
// A label whose plain text wraps at words, each line break starting a paragraph; extra space can be set
// between lines and between paragraphs. Its height follows its width.
#include "kit/KitTextView.h"

class WrappingLabel : public KitTextView {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setLineSpacing(double points);
    void setParagraphSpacing(double points);
    // Horizontal placement of each line (left by default).
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Top of each laid-out paragraph at a width, for checking the spacing.
    QList<double> paragraphTops(double width) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double layOut(double width, QPainter* painter, QList<double>* tops) const;

    double lineSpacing = 0;
    double paragraphSpacing = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};
