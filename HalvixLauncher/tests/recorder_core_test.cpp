// The recorder's rules without a recording: arguments, command lines, the task card, the output size, the
// repeated last frame, the order of the limits and the receipt.
#include "recorder/core/RecorderArguments.h"
#include "recorder/core/RecorderCommand.h"
#include "recorder/core/RecordingReceipt.h"
#include "recorder/core/RecordingRules.h"
#include "recorder/core/TaskCard.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

QList<QByteArray> validArguments() {
  return {"4194601", "1717000000000001", "501", "/v.mp4", "/r.json", "30", "/card.json", "task-1"};
}

// The valid arguments with the one at `index` replaced by `value` in UTF-8.
QList<QByteArray> with(int index, const QString& value) {
  QList<QByteArray> arguments = validArguments();
  arguments[index] = value.toUtf8();
  return arguments;
}

// `count` user-perceived characters, each an "e" with a combining acute accent (two code points).
QString accented(int count) {
  QString text;
  for (int i = 0; i < count; ++i) text += QStringLiteral("e\u0301");
  return text;
}

}  // namespace

TEST(RecorderArguments, ChecksEachArgumentInItsOrder) {
  struct Case {
    const char* what;
    QList<QByteArray> arguments;
    bool accepted;
  };
  QList<QByteArray> seven = validArguments();
  seven.removeLast();
  QList<QByteArray> nine = validArguments();
  nine.append("extra");
  const std::vector<Case> cases = {
      {"valid", validArguments(), true},
      {"seven arguments", seven, false},
      {"nine arguments", nine, false},
      {"pid 1", with(0, "1"), false},
      {"pid 2", with(0, "2"), true},
      {"pid with a plus sign", with(0, "+4194601"), true},
      {"pid 2147483647", with(0, "2147483647"), true},
      {"pid 2147483648", with(0, "2147483648"), false},
      {"negative pid", with(0, "-5"), false},
      {"pid with a space", with(0, " 4194601"), false},
      {"pid not a number", with(0, "12a"), false},
      {"window 0", with(2, "0"), false},
      {"window 4294967295", with(2, "4294967295"), true},
      {"window 4294967296", with(2, "4294967296"), false},
      {"duration 0.5", with(5, "0.5"), false},
      {"duration 1", with(5, "1"), true},
      {"duration 180", with(5, "180"), true},
      {"duration 181", with(5, "181"), false},
      {"duration 2.5", with(5, "2.5"), true},
      {"duration not a number", with(5, "nan"), false},
      {"duration text", with(5, "soon"), false},
      {"start token of 6 digits", with(1, "123456"), false},
      {"start token of 7 digits", with(1, "1234567"), true},
      {"start token with a letter", with(1, "12345678x"), false},
      {"relative video path", with(3, "v.mp4"), false},
      {"relative receipt path", with(4, "r.json"), false},
      {"relative task card path", with(6, "card.json"), false},
      {"empty task session id", with(7, ""), false},
      {"256-character task session id", with(7, QString(256, u'a')), true},
      {"257-character task session id", with(7, QString(257, u'a')), false},
      {"256 characters of two code points each", with(7, accented(256)), true},
      {"257 characters of two code points each", with(7, accented(257)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parseRecorderArguments(c.arguments).has_value(), c.accepted);
  }
  const auto parsed = parseRecorderArguments(with(0, "+4194601"));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->pid, 4194601);
  EXPECT_EQ(parsed->windowId, 501u);
  EXPECT_EQ(parsed->duration, 30);
  EXPECT_EQ(parsed->taskCardPath, "/card.json");
}

// The paths reach the file system as the caller's bytes, also those that are no UTF-8 text.
TEST(RecorderArguments, PathsKeepTheirBytes) {
  QList<QByteArray> arguments = validArguments();
  arguments[3] = "/dir\xff/v.mp4";
  arguments[4] = "/dir\xc3(/r.json";
  arguments[6] = "/\xe5\xbd\x95/card\x80.json";
  const auto parsed = parseRecorderArguments(arguments);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->outputPath, arguments[3]);
  EXPECT_EQ(parsed->receiptPath, arguments[4]);
  EXPECT_EQ(parsed->taskCardPath, arguments[6]);
}

TEST(RecorderCommand, OnlyExactStopAndWellFormedSnapshotRequestsAreCommands) {
  struct Case {
    const char* what;
    QByteArray line;
    std::optional<RecorderCommand::Kind> kind;
    QString id;
  };
  const QByteArray id64 = "\"" + QByteArray(64, 'i') + "\"";
  const QByteArray id65 = "\"" + QByteArray(65, 'i') + "\"";
  const std::vector<Case> cases = {
      {"stop", "stop", RecorderCommand::Kind::stop, {}},
      {"stop with a carriage return", "stop\r", std::nullopt, {}},
      {"stop after a space", " stop", std::nullopt, {}},
      {"stop in capitals", "STOP", std::nullopt, {}},
      {"snapshot", R"({"action":"snapshot","id":"a1"})", RecorderCommand::Kind::snapshot, "a1"},
      {"empty id", R"({"action":"snapshot","id":""})", RecorderCommand::Kind::snapshot, ""},
      {"other members ignored", R"({"id":"x","action":"snapshot","more":[1]})", RecorderCommand::Kind::snapshot, "x"},
      {"64-character id", R"({"action":"snapshot","id":)" + id64 + "}", RecorderCommand::Kind::snapshot,
       QString(64, u'i')},
      {"65-character id", R"({"action":"snapshot","id":)" + id65 + "}", std::nullopt, {}},
      {"no id", R"({"action":"snapshot"})", std::nullopt, {}},
      {"numeric id", R"({"action":"snapshot","id":7})", std::nullopt, {}},
      {"other action", R"({"action":"stop","id":"a"})", std::nullopt, {}},
      {"array", R"([{"action":"snapshot","id":"a"}])", std::nullopt, {}},
      {"not JSON", "snapshot a", std::nullopt, {}},
      {"empty line", "", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto command = parseRecorderCommand(c.line);
    ASSERT_EQ(command.has_value(), c.kind.has_value());
    if (!command) continue;
    EXPECT_EQ(command->kind, *c.kind);
    EXPECT_EQ(command->id, c.id);
  }
}

TEST(RecorderCommand, InputIsCutAtLineFeedsAndAnOverfullBufferGivesNoLine) {
  RecorderInputBuffer buffer;
  auto accepted = buffer.accept("stop\n{\"action\"");
  EXPECT_FALSE(accepted.overflow);
  ASSERT_EQ(accepted.lines.size(), 1u);
  EXPECT_EQ(accepted.lines[0], "stop");
  accepted = buffer.accept(":\"snapshot\",\"id\":\"a\"}\n\nx");
  ASSERT_EQ(accepted.lines.size(), 2u);
  EXPECT_EQ(accepted.lines[0], R"({"action":"snapshot","id":"a"})");
  EXPECT_EQ(accepted.lines[1], "");

  // 16384 bytes waiting are fine; one more, even in complete lines, is an overflow.
  RecorderInputBuffer full;
  EXPECT_FALSE(full.accept(QByteArray(16383, 'a') + "\n").overflow);
  RecorderInputBuffer over;
  QByteArray lines;
  while (lines.size() <= 16384) lines += "stop\n";
  accepted = over.accept(lines);
  EXPECT_TRUE(accepted.overflow);
  EXPECT_TRUE(accepted.lines.empty());
}

TEST(TaskCard, OnlyTheSameSessionWithAKnownStatusKeepsOrEndsTheRecording) {
  struct Case {
    const char* what;
    QByteArray card;
    TaskCardVerdict verdict;
  };
  const std::vector<Case> cases = {
      {"running", R"({"taskSessionId":"task-1","status":"进行中"})", TaskCardVerdict::running},
      {"finished", R"({"taskSessionId":"task-1","status":"完成","more":1})", TaskCardVerdict::finished},
      {"abandoned", R"({"taskSessionId":"task-1","status":"放弃"})", TaskCardVerdict::finished},
      {"other session", R"({"taskSessionId":"task-2","status":"进行中"})", TaskCardVerdict::unavailable},
      {"no session", R"({"status":"进行中"})", TaskCardVerdict::unavailable},
      {"numeric session", R"({"taskSessionId":1,"status":"进行中"})", TaskCardVerdict::unavailable},
      {"no status", R"({"taskSessionId":"task-1"})", TaskCardVerdict::unavailable},
      {"status not a string", R"({"taskSessionId":"task-1","status":true})", TaskCardVerdict::unavailable},
      {"other status", R"({"taskSessionId":"task-1","status":"暂停"})", TaskCardVerdict::unavailable},
      {"array", R"([{"taskSessionId":"task-1","status":"进行中"}])", TaskCardVerdict::unavailable},
      {"not JSON", "进行中", TaskCardVerdict::unavailable},
      {"empty", "", TaskCardVerdict::unavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(evaluateTaskCard(c.card, QStringLiteral("task-1")), c.verdict);
  }
}

TEST(TaskCard, IsReadOnlyFromARegularFileOfAtMost65536Bytes) {
  QTemporaryDir dir;
  const QString card = dir.filePath("card.json");
  const QByteArray running = R"({"taskSessionId":"task-1","status":"进行中"})";
  QByteArray largest = running;
  largest.insert(1, "\"pad\":\"" + QByteArray(65536 - running.size() - 9, 'p') + "\",");
  ASSERT_EQ(largest.size(), 65536);
  QFile file(card);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(largest);
  file.close();
  ASSERT_TRUE(readTaskCard(QFile::encodeName(card)));
  EXPECT_EQ(evaluateTaskCard(*readTaskCard(QFile::encodeName(card)), "task-1"), TaskCardVerdict::running);

  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(" ");
  file.close();
  EXPECT_FALSE(readTaskCard(QFile::encodeName(card))) << "65537 bytes";
  EXPECT_FALSE(readTaskCard(QFile::encodeName(dir.filePath("missing.json"))));
  EXPECT_FALSE(readTaskCard(QFile::encodeName(dir.path()))) << "a directory";

  // A FIFO with no writer would stall a blocking open; it is refused at once.
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_FALSE(readTaskCard(QFile::encodeName(fifo)));
}

TEST(RecordingRules, OutputSizeKeepsTheLongSideAtMost1280AndEvenSides) {
  struct Case {
    double width, height;
    OutputSize size;
  };
  const std::vector<Case> cases = {
      {1600, 1000, {1280, 800}}, {2000, 1000, {1280, 640}}, {801, 601, {800, 600}}, {3, 3, {2, 2}},
      {1440, 900, {1280, 800}},  {1000, 2000, {640, 1280}}, {1280, 720, {1280, 720}}, {2, 5000, {2, 1280}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(recordingOutputSize(c.width, c.height), c.size);
  }
}

TEST(RecordingRules, TheLastFrameIsRepeatedOnlyForAStopMoreThanOneFrameIntervalLater) {
  const auto last = 10s;
  EXPECT_EQ(finalFrameOffset(last, last + 1s), 60000);
  EXPECT_EQ(finalFrameOffset(last, last + 250ms), 15000);
  EXPECT_EQ(finalFrameOffset(last, last + 66'666'666ns), std::nullopt) << "within one interval";
  EXPECT_EQ(finalFrameOffset(last, last + 30ms), std::nullopt);
  EXPECT_EQ(finalFrameOffset(last, last), std::nullopt);
  EXPECT_EQ(finalFrameOffset(last, last - 1s), std::nullopt) << "a stop before the last frame";
  EXPECT_EQ(kFrameIntervalTicks, 4000);
}

TEST(RecordingRules, LimitsAreCheckedCardFirstThenDurationThenSize) {
  struct Case {
    const char* what;
    TaskCardVerdict card;
    std::optional<double> elapsed;
    std::optional<std::int64_t> bytes;
    std::optional<QString> reason;
  };
  const std::vector<Case> cases = {
      {"all within", TaskCardVerdict::running, 4.0, 1000, std::nullopt},
      {"bad card wins over everything", TaskCardVerdict::unavailable, 99.0, kMaximumVideoBytes,
       "task_status_unavailable"},
      {"finished card wins over duration", TaskCardVerdict::finished, 99.0, 0, "task_finished"},
      {"duration reached", TaskCardVerdict::running, 5.0, kMaximumVideoBytes, "duration_limit"},
      {"not started yet", TaskCardVerdict::running, std::nullopt, 0, std::nullopt},
      {"size reached", TaskCardVerdict::running, 1.0, kMaximumVideoBytes, "size_limit"},
      {"just under the size", TaskCardVerdict::running, 1.0, kMaximumVideoBytes - 1, std::nullopt},
      {"no video yet", TaskCardVerdict::running, 1.0, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(limitStopReason(c.card, c.elapsed, 5.0, c.bytes), c.reason);
  }
}

TEST(RecordingReceipt, IsCompactJsonWithAUtcTimeAndReplacesALinkWithoutFollowingIt) {
  RecordingReceipt receipt;
  receipt.reason = "requested";
  receipt.frames = 75;
  receipt.bytes = 123456;
  receipt.endedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), QTimeZone(3600));
  const QJsonObject failed = QJsonDocument::fromJson(receipt.toJson()).object();
  EXPECT_EQ(failed.value("version").toInt(), 1);
  EXPECT_EQ(failed.value("status").toString(), "failed");
  EXPECT_EQ(failed.value("endedAt").toString(), "2026-03-04T04:06:07Z");
  EXPECT_TRUE(failed.value("error").isNull());
  EXPECT_EQ(failed.value("frames").toInt(), 75);
  EXPECT_FALSE(receipt.toJson().contains(' '));
  receipt.complete = true;
  receipt.error = "VIDEO_FINAL_FRAME_UNAVAILABLE";
  const QJsonObject complete = QJsonDocument::fromJson(receipt.toJson()).object();
  EXPECT_EQ(complete.value("status").toString(), "complete");
  EXPECT_EQ(complete.value("error").toString(), "VIDEO_FINAL_FRAME_UNAVAILABLE");

  QTemporaryDir dir;
  const QString target = dir.filePath("elsewhere.json");
  const QString path = dir.filePath("receipt.json");
  QFile elsewhere(target);
  ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
  elsewhere.write("keep");
  elsewhere.close();
  ASSERT_TRUE(QFile::link(target, path));
  ASSERT_TRUE(replaceFileAtomically(QFile::encodeName(path), receipt.toJson()));
  EXPECT_FALSE(QFileInfo(path).isSymLink());
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), receipt.toJson());
  QFile kept(target);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "keep");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
  EXPECT_FALSE(replaceFileAtomically(QFile::encodeName(dir.filePath("missing/receipt.json")), "{}"));
}
