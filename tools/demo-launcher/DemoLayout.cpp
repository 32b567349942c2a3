#include "DemoLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace {

void require(bool done, const QString& what) {
  if (!done) throw std::runtime_error(what.toStdString());
}

QString filled(QString text, const QString& home, const QString& demo) {
  return text.replace(QStringLiteral("$HOME"), home).replace(QStringLiteral("$DEMO"), demo);
}

QJsonValue filled(const QJsonValue& value, const QString& home, const QString& demo) {
  if (value.isString()) return filled(value.toString(), home, demo);
  if (value.isArray()) {
    QJsonArray array;
    for (const QJsonValue& element : value.toArray()) array.append(filled(element, home, demo));
    return array;
  }
  if (value.isObject()) {
    QJsonObject object;
    const QJsonObject source = value.toObject();
    for (auto member = source.begin(); member != source.end(); ++member)
      object.insert(filled(member.key(), home, demo), filled(member.value(), home, demo));
    return object;
  }
  return value;
}

// A hard link where the file system allows it (the bundle's programs are large), else a copy.
void linkOrCopy(const QString& from, const QString& to) {
  require(QFile::exists(from), QStringLiteral("missing build output ") + from + QStringLiteral(" (run scripts/build)"));
  if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return;
  require(QFile::copy(from, to), QStringLiteral("cannot copy ") + from);
}

// Gives `key` of the plist `text` the string `value`.
void replacePlistString(QString& text, const QString& key, const QString& value, const QString& file) {
  const qsizetype at = text.indexOf(QStringLiteral("<key>") + key + QStringLiteral("</key>"));
  const qsizetype open = text.indexOf(QStringLiteral("<string>"), at);
  const qsizetype close = text.indexOf(QStringLiteral("</string>"), open);
  require(at >= 0 && open > at && close > open, QStringLiteral("no ") + key + QStringLiteral(" in ") + file);
  text.replace(open + 8, close - open - 8, value);
}

}  // namespace

void copyTree(const QString& from, const QString& to) {
  const QDir source(from);
  require(source.exists(), QStringLiteral("missing demo data ") + from);
  require(QDir().mkpath(to), QStringLiteral("cannot make ") + to);
  QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString path = entries.next();
    const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
    if (entries.fileInfo().isDir()) {
      require(QDir().mkpath(target), QStringLiteral("cannot make ") + target);
    } else {
      require(QDir().mkpath(QFileInfo(target).path()) && QFile::copy(path, target),
              QStringLiteral("cannot copy ") + path);
    }
  }
}

void writeFilledScenario(const QString& from, const QString& to, const QString& home, const QString& demo) {
  QFile source(from);
  require(source.open(QIODevice::ReadOnly), QStringLiteral("cannot read ") + from);
  QJsonParseError error;
  const QJsonDocument scenario = QJsonDocument::fromJson(source.readAll(), &error);
  require(scenario.isObject(), from + QStringLiteral(": ") + error.errorString());
  QFile target(to);
  require(target.open(QIODevice::WriteOnly | QIODevice::Truncate), QStringLiteral("cannot write ") + to);
  target.write(QJsonDocument(filled(scenario.object(), home, demo).toObject()).toJson(QJsonDocument::Compact));
}

void layOutBundle(const QString& build, const QString& into, const QString& version) {
  const QString contents = build + QStringLiteral("/Halvix.app/Contents");
  const QString target = into + QStringLiteral("/Halvix.app/Contents");
  require(QDir().mkpath(target + QStringLiteral("/MacOS")) && QDir().mkpath(target + QStringLiteral("/Resources")),
          QStringLiteral("cannot make a bundle in ") + into);
  const QDir macos(contents + QStringLiteral("/MacOS"));
  for (const QString& name : macos.entryList(QDir::Files)) linkOrCopy(macos.filePath(name), target + "/MacOS/" + name);
  linkOrCopy(contents + QStringLiteral("/Resources/Halvix.icns"), target + QStringLiteral("/Resources/Halvix.icns"));
  linkOrCopy(build + QStringLiteral("/tools/fake-halvix-cli/fake-halvix-cli"),
             target + QStringLiteral("/MacOS/halvix-cli"));
  QFile plist(contents + QStringLiteral("/Info.plist"));
  require(plist.open(QIODevice::ReadOnly), QStringLiteral("cannot read ") + plist.fileName());
  QString text = QString::fromUtf8(plist.readAll());
  // The update carries a build of its own, as a real one does: the sidebar reads its version, the status bar
  // its build.
  if (!version.isEmpty()) {
    for (const QString& key : {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("CFBundleVersion")})
      replacePlistString(text, key, version, plist.fileName());
  }
  QFile written(target + QStringLiteral("/Info.plist"));
  require(written.open(QIODevice::WriteOnly | QIODevice::Truncate),
          QStringLiteral("cannot write ") + written.fileName());
  written.write(text.toUtf8());
}
