#pragma once
// A label whose plain text wraps at words, each line break starting a paragraph; extra space can be set
// between lines and between paragraphs. Its height follows its width. A line limit cuts the text at the tail of
// the last line it allows.
#include "kit/KitTextView.h"

class WrappingLabel : public KitTextView {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setLineSpacing(double points);
    void setParagraphSpacing(double points);
    // Horizontal placement of each line (left by default); Qt::AlignVCenter centres the text block in the
    // label's height.
    void setAlignment(Qt::Alignment alignment);
    // At most this many lines (0: no limit); text beyond ends the last line with "…".
    void setMaximumLineCount(int lines);
    // Whether the whole text shows at a width, for checking the limit.
    bool fitsWithinLineLimit(double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Top of each laid-out paragraph at a width, for checking the spacing.
    QList<double> paragraphTops(double width) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Layout {
        double height = 0;
        bool truncated = false;
    };
    Layout layOut(double width, QPainter* painter, QList<double>* tops) const;

    double lineSpacing = 0;
    double paragraphSpacing = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int maximumLines = 0;
};
