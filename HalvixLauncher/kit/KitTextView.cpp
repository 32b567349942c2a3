#include "kit/KitTextView.h"

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/SystemColors.h"

KitTextView::KitTextView(const QString& text, QWidget* parent)
    : QWidget(parent)
    , content(text)
    , colour(SystemColors::label)
{
    kitViewCreated();
    setFont(kitFont(13, KitWeight::regular));
    setAccessibleName(text);
}

void KitTextView::setText(const QString& text)
{
    if (text == content)
        return;
    content = text;
    setAccessibleName(text);
    textReplaced();
    updateGeometry();
    update();
}

void KitTextView::setTextColor(const DynColor& newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    update();
}
