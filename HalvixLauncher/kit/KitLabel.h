#pragma once
// A one-line label that shows its text as plain text, truncated at the tail, in a colour that follows the
// appearance. Children of rows pass clicks through to the row.
#include <QFont>

#include <optional>

#include "kit/KitTextView.h"

class KitLabel : public KitTextView {
    Q_OBJECT
public:
    explicit KitLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setAlignment(Qt::Alignment alignment);
    // Whether the whole text fits; false while it is cut at the tail.
    bool fitsWithoutTruncation() const;
    QString displayedText() const;
    // The whole text's advance in the label's font, measured once per text and font: layouts ask for the size
    // hint many times, and each measurement shapes the text anew.
    double textWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;
    void textReplaced() override;

private:
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    mutable std::optional<double> measuredWidth;
};
