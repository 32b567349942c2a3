#pragma once
// A one-line label that shows its text as plain text, truncated at the tail, in a colour that follows the
// appearance. Children of rows pass clicks through to the row.
#include <QFont>
#include <QWidget>

#include "kit/core/DynamicColor.h"

class KitLabel : public QWidget {
    Q_OBJECT
public:
    explicit KitLabel(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return content; }
    void setText(const QString& text);
    void setTextColor(const DynColor& colour);
    DynColor textColor() const { return colour; }
    void setAlignment(Qt::Alignment alignment);
    // Whether the whole text fits; false while it is cut at the tail.
    bool fitsWithoutTruncation() const;
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    QString content;
    DynColor colour;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
