#include "kit/Dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "kit/ActionButton.h"
#include "kit/DialogActions.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/SheetHost.h"
#include "kit/SymbolTile.h"
#include "kit/TechBackdrop.h"
#include "kit/WrappingLabel.h"
#include "kit/core/KitTexts.h"
#include "kit/core/SystemColors.h"

namespace {
constexpr int sheetWidth = 460;
}

void presentDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                   const QString& message, const QString& primary, ActionButtonKind primaryKind,
                   const std::optional<QString>& secondary, std::function<void(bool)> completion, QWidget* accessory)
{
    auto* sheet = new TechBackdrop;
    sheet->setObjectName(QStringLiteral("dialogSheet"));
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    // The backdrop is dark in both appearances, so its texts and buttons are drawn dark too.
    setViewAppearance(sheet, Appearance::darkAqua);
    // Lives as long as the sheet; holds it weakly so a late click does nothing.
    auto* actions = new DialogActions(sheet);
    actions->sheet = sheet;

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SymbolTile(symbol, tint, false, 36), 0, Qt::AlignVCenter);
    auto* titleLabel = new WrappingLabel(title);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setFont(kitFont(14, KitWeight::semibold));
    titleLabel->setTextColor(SystemColors::label);
    header->addWidget(titleLabel, 1, Qt::AlignVCenter);

    auto* messageLabel = new WrappingLabel(QString::fromStdString(collapseParagraphBreaks(message.toStdString())));
    messageLabel->setObjectName(QStringLiteral("dialogMessage"));
    messageLabel->setFont(kitFont(12, KitWeight::regular));
    messageLabel->setTextColor(SystemColors::secondaryLabel);
    messageLabel->setLineSpacing(3);
    messageLabel->setParagraphSpacing(8);

    auto* primaryButton = new ActionButton(primary, primaryKind);
    primaryButton->setObjectName(QStringLiteral("primaryButton"));
    primaryButton->setKeyEquivalent(QKeySequence(Qt::Key_Return));
    QObject::connect(primaryButton, &QAbstractButton::clicked, actions, &DialogActions::choosePrimary);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    if (secondary) {
        auto* secondaryButton = new ActionButton(*secondary, ActionButtonKind::secondary);
        secondaryButton->setObjectName(QStringLiteral("secondaryButton"));
        secondaryButton->setKeyEquivalent(QKeySequence(Qt::Key_Escape));
        QObject::connect(secondaryButton, &QAbstractButton::clicked, actions, &DialogActions::chooseSecondary);
        buttons->addWidget(secondaryButton);
    }
    buttons->addWidget(primaryButton);

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(messageLabel);
    if (accessory)
        column->addWidget(accessory, 0, Qt::AlignLeft);
    column->addSpacing(16 - 12);
    column->addLayout(buttons);

    sheet->setFixedWidth(sheetWidth);
    sheet->setFixedHeight(column->totalHeightForWidth(sheetWidth));

    SheetHost::of(on)->beginSheet(sheet, [completion = std::move(completion)](int response) {
        if (completion)
            completion(response == DialogActions::firstButtonResponse);
    });
}
