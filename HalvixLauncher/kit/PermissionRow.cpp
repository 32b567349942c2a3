#include "kit/PermissionRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "kit/Badge.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/SymbolTile.h"
#include "kit/SymbolView.h"
#include "kit/core/ControlColors.h"
#include "kit/core/SystemColors.h"

PermissionRow::PermissionRow(const QString& symbol, const QString& name, const QString& purpose, QWidget* parent)
    : HoverButton(parent)
    , symbolTile(new SymbolTile(symbol, std::nullopt, false, 32))
    , nameField(new KitLabel(name))
    , subtitle(new KitLabel)
    , statusBadge(new Badge)
    , chevron(new SymbolView(QStringLiteral("chevron.right"), 11, KitWeight::semibold))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    nameField->setFont(kitFont(13, KitWeight::medium));
    nameField->setTextColor(SystemColors::label);
    subtitle->setFont(kitFont(12, KitWeight::regular));
    subtitle->setTextColor(SystemColors::secondaryLabel);
    subtitle->hide();
    chevron->setTint(SystemColors::tertiaryLabel);
    chevron->setFixedSize(chevron->sizeHint());
    statusBadge->setMaximumWidth(190);

    auto* texts = new QWidget;
    auto* textStack = new QVBoxLayout(texts);
    textStack->setContentsMargins(0, 0, 0, 0);
    textStack->setSpacing(2);
    textStack->addWidget(nameField);
    textStack->addWidget(subtitle);
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(0);
    row->addWidget(symbolTile, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(statusBadge, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    // The row answers every click itself, on its labels and badge too.
    for (QWidget* child : {static_cast<QWidget*>(symbolTile), static_cast<QWidget*>(texts),
                           static_cast<QWidget*>(nameField), static_cast<QWidget*>(subtitle),
                           static_cast<QWidget*>(statusBadge), static_cast<QWidget*>(chevron)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    setAccessibleName(name);
    setToolTip(purpose);
    setAccessibleDescription(purpose);
    applySurface(false);
}

void PermissionRow::setStatus(const QString& text, bool confirmed)
{
    subtitle->setText(text);
    statusBadge->setText(text);
    statusBadge->setFilled(confirmed);
    symbolTile->setActive(confirmed);
}

DynColor PermissionRow::surfaceColor() const
{
    return permissionRowSurface(isEnabled(), hovering(), isHighlighted());
}

void PermissionRow::applySurface(bool animated)
{
    surfaceTransition().set({surfaceColor()}, animated);
}

QSize PermissionRow::sizeHint() const
{
    QSize size = HoverButton::sizeHint();
    if (layout())
        size = layout()->sizeHint();
    return {size.width(), std::max(size.height(), minimumHeight)};
}

QSize PermissionRow::minimumSizeHint() const
{
    QSize size = layout() ? layout()->minimumSize() : QSize();
    return {size.width(), std::max(size.height(), minimumHeight)};
}

QSize wrappingRowSizeHint(const PermissionRow* details, int trailingRoom)
{
    const QSize size = details->sizeHint();
    return {size.width() + trailingRoom, std::max(size.height(), PermissionRow::minimumHeight)};
}

QSize wrappingRowMinimumSizeHint(const PermissionRow* details)
{
    return {0, std::max(details->minimumSizeHint().height(), PermissionRow::minimumHeight)};
}

void PermissionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath wash;
    wash.addRoundedRect(QRectF(rect()).adjusted(8, 8, -8, -8), 8, 8);
    painter.fillPath(wash, resolved(this, surfaceShown()));
}

QPainterPath PermissionRow::focusRingMask() const
{
    QPainterPath mask;
    mask.addRoundedRect(QRectF(rect()).adjusted(5, 4, -5, -4), 6, 6);
    return mask;
}
