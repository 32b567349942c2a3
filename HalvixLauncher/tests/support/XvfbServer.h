#pragma once
// A private X server (Xvfb, 1440 x 900, black root) for tests that run the real launcher on X, and what a user
// does there: xdotool's pointer and keys (XTEST), window look-up by title and screen grabs.
#include "support/ChildProcess.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// Why such a test cannot run here (Xvfb, ImageMagick's import or xdotool missing), or none.
std::optional<std::string> xvfbToolsMissing(bool needsXdotool = false);

class XvfbServer {
 public:
  // Starts on a display number nobody uses; `display()` is ":N".
  XvfbServer();
  ~XvfbServer();
  const std::string& display() const { return name; }
  bool started() const;

  // Runs xdotool with these arguments on this display.
  ProcessResult xdotool(const std::vector<std::string>& arguments) const;
  void click(QPoint at) const;
  void key(const std::string& keys) const;
  void type(const std::string& text) const;
  // The mapped window whose title is exactly `title`, in root coordinates; none while there is none.
  std::optional<QRect> window(const QString& title) const;
  // The whole screen, or a null image when the grab failed; kept at `path`.
  QImage grab(const std::filesystem::path& path) const;

 private:
  std::string name;
  std::unique_ptr<ChildProcess> server;
};

}  // namespace testing_support
