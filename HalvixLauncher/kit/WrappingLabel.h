#pragma once
// A label whose plain text wraps at words, each line break starting a paragraph; extra space can be set
// between lines and between paragraphs. Its height follows its width.
#include "kit/KitTextView.h"

#include <QTextLayout>

#include <functional>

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

    // Lays the text out at a width and answers its height. `visit`, when given, sees each paragraph's finished
    // layout (lines placed in the label's coordinates), where the paragraph starts in the text, and its top.
    using ParagraphVisitor = std::function<void(const QTextLayout& layout, int start, double top)>;
    double layOut(double width, const ParagraphVisitor& visit = {}) const;
    // Parts of a paragraph (offsets within it) drawn in another format, such as a selection; none here.
    virtual QList<QTextLayout::FormatRange> paragraphFormats(int start, int length) const;

private:

    double lineSpacing = 0;
    double paragraphSpacing = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};
