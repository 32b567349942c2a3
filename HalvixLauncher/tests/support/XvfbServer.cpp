#include "support/XvfbServer.h"

#include <unistd.h>

#include <QRegularExpression>

#include <regex>
#include <sstream>
#include <thread>

namespace testing_support {
namespace {

int freeDisplay() {
  for (int display = 540 + getpid() % 300;; ++display) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
      return display;
  }
}

std::string socketOf(const std::string& display) { return "/tmp/.X11-unix/X" + display.substr(1); }

}  // namespace

std::optional<std::string> xvfbToolsMissing(bool needsXdotool) {
  if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/import"))
    return "Xvfb or ImageMagick's import is missing (scripts/setup installs both)";
  if (needsXdotool && !std::filesystem::exists("/usr/bin/xdotool")) return "xdotool is missing (scripts/setup installs it)";
  return std::nullopt;
}

XvfbServer::XvfbServer() : name(":" + std::to_string(freeDisplay())) {
  server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/Xvfb", name, "-screen", "0", "1440x900x24", "-br", "-nolisten", "tcp"});
  for (int i = 0; i < 200 && !started(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

XvfbServer::~XvfbServer() { server->finish(std::chrono::milliseconds(0)); }

bool XvfbServer::started() const { return std::filesystem::exists(socketOf(name)); }

ProcessResult XvfbServer::xdotool(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProcess(argv, {{"DISPLAY", name}}, std::chrono::seconds(60));
}

void XvfbServer::click(QPoint at) const {
  xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

void XvfbServer::key(const std::string& keys) const { xdotool({"key", keys}); }

void XvfbServer::type(const std::string& text) const { xdotool({"type", "--delay", "20", text}); }

std::optional<QRect> XvfbServer::window(const QString& title) const {
  const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
  const ProcessResult found = xdotool({"search", "--onlyvisible", "--name", pattern.toStdString()});
  std::istringstream ids(found.out);
  std::string id;
  if (found.status != 0 || !(ids >> id)) return std::nullopt;
  const ProcessResult geometry = xdotool({"getwindowgeometry", "--shell", id});
  static const std::regex field(R"((X|Y|WIDTH|HEIGHT)=(-?\d+))");
  int values[4] = {0, 0, 0, 0};
  int seen = 0;
  for (std::sregex_iterator it(geometry.out.begin(), geometry.out.end(), field), end; it != end; ++it) {
    const std::string key = (*it)[1];
    const int value = std::stoi((*it)[2]);
    const int index = key == "X" ? 0 : key == "Y" ? 1 : key == "WIDTH" ? 2 : 3;
    values[index] = value;
    ++seen;
  }
  if (seen < 4) return std::nullopt;
  return QRect(values[0], values[1], values[2], values[3]);
}

QImage XvfbServer::grab(const std::filesystem::path& path) const {
  QImage image;
  if (runProcess({"/usr/bin/import", "-display", name, "-window", "root", path.string()}).status == 0 &&
      image.load(QString::fromStdString(path.string())))
    image = image.convertToFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace testing_support
