#include "relay/PairingAccountChooser.h"

#include "kit/ActionButton.h"
#include "kit/KitColor.h"
#include "kit/KitFont.h"
#include "kit/SheetHost.h"
#include "kit/TechBackdrop.h"
#include "kit/WrappingLabel.h"
#include "kit/core/SystemColors.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kSheetWidth = 460;
}

void presentAccountChooser(QWidget* window, std::function<void(AccountChoice)> completion) {
  if (!window) return;
  auto* sheet = new TechBackdrop;
  sheet->setObjectName(QStringLiteral("accountChooser"));
  const QString title = QStringLiteral("选择要连接的账号");
  sheet->setWindowTitle(title);
  sheet->setAccessibleName(title);
  // The backdrop is dark in both appearances, like every dialog of the launcher.
  setViewAppearance(sheet, Appearance::darkAqua);

  auto* titleLabel = new WrappingLabel(title);
  titleLabel->setFont(kitFont(14, KitWeight::semibold));
  titleLabel->setTextColor(SystemColors::label);
  auto* message = new WrappingLabel(
      QStringLiteral("重新连接原账号会保留原设备身份，不重复占用设备名额。连接其他账号会创建独立设备身份，并占用该账号的设备名额。"
                     "请在浏览器中使用所选账号完成配对。"));
  message->setFont(kitFont(12, KitWeight::regular));
  message->setTextColor(SystemColors::secondaryLabel);
  message->setLineSpacing(3);

  const struct {
    const char* title;
    ActionButtonKind kind;
    int response;
    Qt::Key key;
  } buttons[] = {{"连接原账号", ActionButtonKind::primary, kChooserPreviousResponse, Qt::Key_Return},
                 {"连接其他账号", ActionButtonKind::secondary, kChooserAnotherResponse, Qt::Key_unknown},
                 {"取消", ActionButtonKind::secondary, kChooserCancelResponse, Qt::Key_Escape}};
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addStretch(1);
  const QPointer<QWidget> held(sheet);
  // Shown right to left, the first choice at the trailing edge, as in every alert.
  for (int i = int(std::size(buttons)) - 1; i >= 0; --i) {
    auto* button = new ActionButton(QString::fromUtf8(buttons[i].title), buttons[i].kind);
    if (buttons[i].key != Qt::Key_unknown) button->setKeyEquivalent(QKeySequence(buttons[i].key));
    const int response = buttons[i].response;
    QObject::connect(button, &QAbstractButton::clicked, sheet, [held, response] { SheetHost::endSheet(held, response); });
    row->addWidget(button);
  }

  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(12);
  column->addWidget(titleLabel);
  column->addWidget(message);
  column->addSpacing(4);
  column->addLayout(row);
  sheet->setFixedWidth(kSheetWidth);
  sheet->setFixedHeight(column->totalHeightForWidth(kSheetWidth));

  SheetHost::of(window)->beginSheet(sheet, [completion = std::move(completion)](int response) {
    if (!completion) return;
    completion(response == kChooserPreviousResponse  ? AccountChoice::previousAccount
               : response == kChooserAnotherResponse ? AccountChoice::anotherAccount
                                                     : AccountChoice::cancelled);
  });
}
