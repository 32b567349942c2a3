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

void presentChoiceDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                         const QString& message, const QList<DialogButton>& buttons, QWidget* accessory,
                         std::function<void(int)> completion)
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

    // Each button ends the sheet with its own response.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (int index = int(buttons.size()) - 1; index >= 0; --index) {
        auto* button = new ActionButton(buttons[index].title, buttons[index].kind);
        button->setObjectName(index == 0 ? QStringLiteral("primaryButton")
                                         : index == 1 ? QStringLiteral("secondaryButton")
                                                      : QStringLiteral("dialogButton%1").arg(index));
        if (index == 0)
            button->setKeyEquivalent(QKeySequence(Qt::Key_Return));
        else if (index == buttons.size() - 1)
            button->setKeyEquivalent(QKeySequence(Qt::Key_Escape));
        QObject::connect(button, &QAbstractButton::clicked, actions, [actions, index] {
            SheetHost::endSheet(actions->sheet, DialogActions::firstButtonResponse + index);
        });
        row->addWidget(button);
    }

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(messageLabel);
    if (accessory)
        column->addWidget(accessory, 0, Qt::AlignLeft);
    column->addSpacing(16 - 12);
    column->addLayout(row);

    sheet->setFixedWidth(sheetWidth);
    sheet->setFixedHeight(column->totalHeightForWidth(sheetWidth));

    SheetHost::of(on)->beginSheet(sheet, [completion = std::move(completion)](int response) {
        if (completion)
            completion(response - DialogActions::firstButtonResponse);
    });
}

void presentDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                   const QString& message, const QString& primary, ActionButtonKind primaryKind,
                   const std::optional<QString>& secondary, std::function<void(bool)> completion)
{
    QList<DialogButton> buttons{{primary, primaryKind}};
    if (secondary)
        buttons.append({*secondary, ActionButtonKind::secondary});
    presentChoiceDialog(on, symbol, tint, title, message, buttons, nullptr,
                        [completion = std::move(completion)](int index) {
                            if (completion)
                                completion(index == 0);
                        });
}
