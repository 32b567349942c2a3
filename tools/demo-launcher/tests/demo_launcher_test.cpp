// The launcher's showcase as scripts/demo launcher runs it without a display: the real launcher on a virtual X
// server, its pages opened by clicks, a picture of each. The demo judges every page filled and exits 1 when
// one is not, so a page that falls into an error state shows up here.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "VirtualDisplay.h"

namespace {

const QString kDemo = QStringLiteral(HALVIX_BINARY_DIR "/tools/demo-launcher/demo-launcher");
const QString kData = QStringLiteral(HALVIX_SOURCE_DIR "/tools/demo-launcher/data");
const char* const kPictures[] = {"home.png", "skills.png", "mcp.png", "history.png", "plans.png", "settings.png"};

struct DemoRun {
  int status = -1;
  std::string output;
};

// Runs the demo headless into `out`; its output has standard error in it.
DemoRun runDemo(const QString& out, const QStringList& extra = {}) {
  QProcess demo;
  demo.setProcessChannelMode(QProcess::MergedChannels);
  demo.start(kDemo, QStringList{"--headless", "--build", QStringLiteral(HALVIX_BINARY_DIR), "--out", out} + extra);
  DemoRun run;
  const bool finished = demo.waitForFinished(-1);
  run.output = demo.readAll().toStdString();
  if (finished && demo.exitStatus() == QProcess::NormalExit) run.status = demo.exitCode();
  return run;
}

bool xvfbMissing() { return !VirtualDisplay::available(); }

TEST(LauncherDemo, WithoutADisplayItPicturesEveryPageFilled) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  QTemporaryDir out;
  const DemoRun run = runDemo(out.filePath(QStringLiteral("launcher")));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("[NOT AS EXPECTED]"), std::string::npos) << run.output;
  for (const char* name : kPictures) {
    SCOPED_TRACE(name);
    // One line a picture: its file, then what it shows.
    EXPECT_NE(run.output.find(std::string("launcher/") + name + "  "), std::string::npos) << run.output;
    const QImage picture(out.filePath(QStringLiteral("launcher/") + QString::fromLatin1(name)));
    EXPECT_EQ(picture.size(), QSize(920, 760));
  }
}

TEST(LauncherDemo, APageLeftWithoutItsBackendAnswersFailsTheDemo) {
  if (xvfbMissing()) GTEST_SKIP() << "Xvfb is missing (scripts/setup installs it)";
  QTemporaryDir out;
  // The demo's backend without the machine library: the Skills and MCP pages can only show an error.
  QFile source(kData + QStringLiteral("/backend.json"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QJsonObject scenario = QJsonDocument::fromJson(source.readAll()).object();
  QJsonArray kept;
  for (const QJsonValue command : scenario.value("commands").toArray()) {
    const QJsonObject object = command.toObject();
    const QJsonArray argv = object.contains("argv") ? object.value("argv").toArray() : object.value("argv_prefix").toArray();
    if (argv.first().toString() != QLatin1String("machine-library")) kept.append(command);
  }
  scenario.insert("commands", kept);
  const QString reduced = out.filePath(QStringLiteral("backend.json"));
  QFile target(reduced);
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write(QJsonDocument(scenario).toJson());
  target.close();

  const DemoRun run = runDemo(out.filePath(QStringLiteral("launcher")), {"--backend-scenario", reduced});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("[NOT AS EXPECTED] skills.png: the page shows too little"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[NOT AS EXPECTED] mcp.png: the page shows too little"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("the demo's backend had no answer for: machine-library --action list"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("[NOT AS EXPECTED] home.png"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[NOT AS EXPECTED] settings.png"), std::string::npos) << run.output;
}

}  // namespace
