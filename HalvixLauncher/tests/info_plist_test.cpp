// Reading bundle property lists.
#include "shell/core/InfoPlist.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

QByteArray plist(const QByteArray& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">" + body + "</plist>\n";
}

}  // namespace

TEST(InfoPlist, ReadsEveryValueType) {
  const auto info = InfoPlist::parse(plist(R"(<dict>
    <key>CFBundleIdentifier</key><string>com.halvix.cli</string>
    <key>Escaped</key><string>a &amp; b &lt;c&gt;</string>
    <key>Empty</key><string/>
    <key>Count</key><integer> -42 </integer>
    <key>Ratio</key><real>2.5</real>
    <key>Yes</key><true/>
    <key>No</key><false/>
    <key>When</key><date>2024-05-01T12:00:00Z</date>
    <key>Blob</key><data>aGFsdml4</data>
    <key>List</key><array><string>a</string><integer>1</integer><array/></array>
    <key>Nested</key><dict><key>Inner</key><string>x</string></dict>
  </dict>)"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->value("CFBundleIdentifier"), QVariant(QStringLiteral("com.halvix.cli")));
  EXPECT_EQ(info->value("Escaped"), QVariant(QStringLiteral("a & b <c>")));
  EXPECT_EQ(info->value("Empty"), QVariant(QString()));
  EXPECT_EQ(info->value("Count"), QVariant(qlonglong(-42)));
  EXPECT_EQ(info->value("Ratio"), QVariant(2.5));
  EXPECT_EQ(info->value("Yes"), QVariant(true));
  EXPECT_EQ(info->value("No"), QVariant(false));
  EXPECT_EQ(info->value("When").toDateTime(), QDateTime::fromString("2024-05-01T12:00:00Z", Qt::ISODate));
  EXPECT_EQ(info->value("Blob"), QVariant(QByteArray("halvix")));
  EXPECT_EQ(info->value("List"), QVariant(QVariantList{QStringLiteral("a"), qlonglong(1), QVariantList{}}));
  EXPECT_EQ(info->value("Nested").toMap().value("Inner"), QVariant(QStringLiteral("x")));
  EXPECT_EQ(info->value("CFBundleIdentifier").typeId(), QMetaType::QString);
  EXPECT_EQ(info->value("Count").typeId(), QMetaType::LongLong);
}

TEST(InfoPlist, RefusesWhatIsNotAPropertyListDictionary) {
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"empty", ""},
      {"not XML", "CFBundleIdentifier=com.halvix.cli"},
      {"top level is an array", plist("<array><string>x</string></array>")},
      {"other root element", "<dict><key>a</key><string>b</string></dict>"},
      {"value without key", plist("<dict><string>x</string></dict>")},
      {"key without value", plist("<dict><key>a</key></dict>")},
      {"unknown element", plist("<dict><key>a</key><color>red</color></dict>")},
      {"integer that is no number", plist("<dict><key>a</key><integer>twelve</integer></dict>")},
      {"unclosed", plist("<dict><key>a</key><string>x</string>")},
      {"trailing garbage", plist("<dict/>") + "<plist>"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(InfoPlist::parse(text));
  }
}
