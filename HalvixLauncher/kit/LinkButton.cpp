#include "kit/LinkButton.h"

#include <QPainter>

#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/core/ControlColors.h"

LinkButton::LinkButton(const QString& title, QWidget* parent)
    : HoverButton(parent)
{
    setText(title);
    setFont(kitFont(12, KitWeight::medium));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool LinkButton::underlined() const
{
    return linkButtonStyle(hovering()).underlined;
}

QSize LinkButton::sizeHint() const
{
    return titleOnlySize();
}

void LinkButton::paintEvent(QPaintEvent*)
{
    const TextStyle style = linkButtonStyle(hovering());
    QFont font = this->font();
    font.setUnderline(style.underlined);
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(resolved(this, style.colour));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}
