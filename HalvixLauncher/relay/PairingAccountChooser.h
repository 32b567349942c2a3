#pragma once
// The sheet that asks which account an unpaired Mac with a previous account should connect to: the previous
// one, another one, or neither.
#include <functional>

class QWidget;

enum class AccountChoice { previousAccount, anotherAccount, cancelled };

// Response codes of the sheet's buttons, in their order.
inline constexpr int kChooserPreviousResponse = 1000;
inline constexpr int kChooserAnotherResponse = 1001;
inline constexpr int kChooserCancelResponse = 1002;

void presentAccountChooser(QWidget* window, std::function<void(AccountChoice)> completion);
