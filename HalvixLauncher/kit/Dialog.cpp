#include "kit/Dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "kit/ActionButton.h"
#include "kit/DialogActions.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/SheetHost.h"
#include "kit/StockWidgets.h"
#include "kit/SymbolTile.h"
#include "kit/TechBackdrop.h"
#include "kit/WrappingLabel.h"
#include "kit/core/KitTexts.h"
#include "kit/core/SystemColors.h"

namespace {
constexpr int sheetWidth = 460;
}

QWidget* presentAlert(QWidget* on, const AlertSpec& spec, std::function<void(int)> completion)
{
    auto* sheet = new TechBackdrop;
    sheet->setObjectName(QStringLiteral("dialogSheet"));
    sheet->setWindowTitle(spec.title);
    sheet->setAccessibleName(spec.title);
    // The backdrop is dark in both appearances, so its texts and buttons are drawn dark too.
    setViewAppearance(sheet, Appearance::darkAqua);
    // Lives as long as the sheet; holds it weakly so a late click does nothing.
    auto* actions = new DialogActions(sheet);
    actions->sheet = sheet;

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SymbolTile(spec.symbol, spec.tint, false, 36), 0, Qt::AlignVCenter);
    auto* titleLabel = new WrappingLabel(spec.title);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setFont(kitFont(14, KitWeight::semibold));
    titleLabel->setTextColor(SystemColors::label);
    header->addWidget(titleLabel, 1, Qt::AlignVCenter);

    auto* messageLabel =
        new WrappingLabel(QString::fromStdString(collapseParagraphBreaks(spec.message.toStdString())));
    messageLabel->setObjectName(QStringLiteral("dialogMessage"));
    messageLabel->setFont(kitFont(12, KitWeight::regular));
    messageLabel->setTextColor(SystemColors::secondaryLabel);
    messageLabel->setLineSpacing(3);
    messageLabel->setParagraphSpacing(8);

    // Named as the two-button dialog always named them: the first is the primary, the second the secondary.
    static const char* const names[] = {"primaryButton", "secondaryButton"};
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    for (int index = static_cast<int>(spec.buttons.size()) - 1; index >= 0; --index) {
        const AlertButton& button = spec.buttons[static_cast<std::size_t>(index)];
        auto* view = new ActionButton(button.title, button.kind);
        view->setObjectName(index < 2 ? QString::fromLatin1(names[index]) : QStringLiteral("button%1").arg(index));
        if (!button.key.isEmpty())
            view->setKeyEquivalent(button.key);
        QObject::connect(view, &QAbstractButton::clicked, actions, [actions, index] { actions->choose(index); });
        buttons->addWidget(view);
    }

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(messageLabel);
    int width = sheetWidth;
    if (spec.accessory) {
        // Stock widgets in the accessory (pop-ups, fields) take the dark backdrop's colours in both appearances.
        spec.accessory->setPalette(kitStockPalette(Appearance::darkAqua));
        column->addWidget(spec.accessory, 0, Qt::AlignLeft);
        width = std::max(width, spec.accessory->width() + 48);
    }
    column->addSpacing(16 - 12);
    column->addLayout(buttons);

    sheet->setFixedWidth(width);
    sheet->setFixedHeight(column->totalHeightForWidth(width));

    SheetHost::of(on)->beginSheet(sheet, [completion = std::move(completion)](int response) {
        if (!completion)
            return;
        const int index = response - DialogActions::firstButtonResponse;
        completion(index >= 0 ? index : -1);
    });
    return sheet;
}

void presentDialog(QWidget* on, const QString& symbol, const DynColor& tint, const QString& title,
                   const QString& message, const QString& primary, ActionButtonKind primaryKind,
                   const std::optional<QString>& secondary, std::function<void(bool)> completion, QWidget* accessory)
{
    AlertSpec spec{symbol, tint, title, message, {{primary, primaryKind, QKeySequence(Qt::Key_Return)}}, accessory};
    if (secondary)
        spec.buttons.push_back({*secondary, ActionButtonKind::secondary, QKeySequence(Qt::Key_Escape)});
    presentAlert(on, spec, [completion = std::move(completion)](int button) {
        if (completion)
            completion(button == 0);
    });
}
