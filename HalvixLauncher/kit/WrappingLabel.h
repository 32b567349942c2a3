#pragma once
// A label whose plain text wraps at words, each line break starting a paragraph; extra space can be set
// between lines and between paragraphs. Its height follows its width. A line limit cuts the text at the tail of
// the last line it allows.
#include "kit/KitTextView.h"

#include <QTextLayout>

#include <functional>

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

    struct Layout {
        double height = 0;
        bool truncated = false;
    };
    // Lays the text out at a width. `visit`, when given, sees each paragraph's finished layout (lines placed in
    // the text's coordinates), where the paragraph starts in the text, its top, and whether the line limit cuts
    // it (its last line then ends with "…").
    using ParagraphVisitor = std::function<void(const QTextLayout& layout, int start, double top, bool cut)>;
    Layout layOut(double width, const ParagraphVisitor& visit = {}) const;
    // How far down the text is drawn (centred with Qt::AlignVCenter, else 0).
    double textTop() const;
    // Parts of a paragraph (offsets within it) drawn in another format, such as a selection; none here. A
    // paragraph the line limit cuts is drawn without them.
    virtual QList<QTextLayout::FormatRange> paragraphFormats(int start, int length) const;

private:

    double lineSpacing = 0;
    double paragraphSpacing = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int maximumLines = 0;
};
