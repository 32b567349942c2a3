#pragma once
// What the kit's text views share: plain text that is also the accessible name, in the kit's body font, drawn
// in a colour that follows the appearance. Subclasses decide how the text is laid out.
#include <QWidget>

#include "kit/core/DynamicColor.h"

class KitTextView : public QWidget {
    Q_OBJECT
public:
    QString text() const { return content; }
    void setText(const QString& text);
    void setTextColor(const DynColor& colour);
    DynColor textColor() const { return colour; }

protected:
    explicit KitTextView(const QString& text, QWidget* parent);
    // Runs after setText() put a different text in place.
    virtual void textReplaced() {}

    QString content;
    DynColor colour;
};
