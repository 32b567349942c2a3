#pragma once
// The application's main menu: one menu "Halvix" with the single item "退出 Halvix" (Command-Q, which is
// Ctrl+Q here), whose action asks the application to terminate through the quit flow.
#include <QMenuBar>

#include <functional>
#include <memory>

std::unique_ptr<QMenuBar> buildMainMenu(std::function<void()> terminate);
