#include "desktop/kept_state_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

#include "platform/system/paths.h"

namespace desktop {
namespace {

constexpr int settingsVersion = 1;

QString programFolder(QStandardPaths::StandardLocation location) {
  return QStandardPaths::writableLocation(location) + QStringLiteral("/loomtune");
}

// A whole decimal number and nothing else.
std::optional<int> numberAt(const QSettings& file, const QString& key) {
  bool valid = false;
  const int value = file.value(key).toString().toInt(&valid);
  return valid ? std::optional<int>(value) : std::nullopt;
}

std::optional<bool> switchAt(const QSettings& file, const QString& key) {
  const QString text = file.value(key).toString();
  if (text == u"true") return true;
  if (text == u"false") return false;
  return std::nullopt;
}

std::optional<KeptSettings> settingsIn(const QSettings& file) {
  const auto buffer = numberAt(file, QStringLiteral("buffer/milliseconds"));
  const auto refill = numberAt(file, QStringLiteral("buffer/refillPercent"));
  const auto separation = numberAt(file, QStringLiteral("sound/separationPercent"));
  const auto interpolate = switchAt(file, QStringLiteral("sound/interpolate"));
  const auto noiseReduction = switchAt(file, QStringLiteral("sound/noiseReduction"));
  const auto selection = numberAt(file, QStringLiteral("list/selection"));
  if (!buffer || !refill || !separation || !interpolate || !noiseReduction || !selection) return std::nullopt;
  return KeptSettings{
      .buffer = {.bufferMs = *buffer, .refillPercent = *refill},
      .sound = {.separationPercent = *separation, .interpolate = *interpolate, .noiseReduction = *noiseReduction},
      .selection = *selection};
}

}  // namespace

KeptStateFiles::KeptStateFiles(bool ignoreKept)
    : ignoreKept_(ignoreKept),
      settingsFile_(programFolder(QStandardPaths::GenericConfigLocation) + QStringLiteral("/loomtune.ini")),
      listFile_(programFolder(QStandardPaths::GenericDataLocation) + QStringLiteral("/kept.mpl")) {}

// Only a file this program wrote, whole, is used; the range of each value is
// the main window's to check.
std::optional<KeptSettings> KeptStateFiles::readSettings() {
  if (ignoreKept_ || !QFileInfo::exists(settingsFile_)) return std::nullopt;
  const QSettings file(settingsFile_, QSettings::IniFormat);
  std::optional<KeptSettings> kept;
  if (file.status() == QSettings::NoError && numberAt(file, QStringLiteral("version")) == settingsVersion) {
    kept = settingsIn(file);
  }
  if (!kept) {
    tell(u"the kept settings in " + QFileInfo(settingsFile_).absoluteFilePath().toStdU16String() +
         u" cannot be read; starting afresh and leaving the file as it is.");
  }
  return kept;
}

// Written beside the file under another name, then put in its place, so that
// a save that fails half way leaves the old file whole; the other file is
// never read, so a damaged one is replaced, not merged.
bool KeptStateFiles::writeSettings(const KeptSettings& settings) {
  // A link is followed, as every save of the program follows one.
  const QFileInfo link(settingsFile_);
  const QString target = link.isSymLink() ? link.symLinkTarget() : settingsFile_;
  if (!QDir().mkpath(QFileInfo(target).path())) return false;
  const QString written = target + QStringLiteral(".new");
  QFile::remove(written);
  {
    QSettings file(written, QSettings::IniFormat);
    file.setValue(QStringLiteral("version"), settingsVersion);
    file.setValue(QStringLiteral("buffer/milliseconds"), settings.buffer.bufferMs);
    file.setValue(QStringLiteral("buffer/refillPercent"), settings.buffer.refillPercent);
    file.setValue(QStringLiteral("sound/separationPercent"), settings.sound.separationPercent);
    file.setValue(QStringLiteral("sound/interpolate"), settings.sound.interpolate);
    file.setValue(QStringLiteral("sound/noiseReduction"), settings.sound.noiseReduction);
    file.setValue(QStringLiteral("list/selection"), settings.selection);
    file.sync();
    if (file.status() != QSettings::NoError) {
      QFile::remove(written);
      return false;
    }
  }
  if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0) {
    QFile::remove(written);
    return false;
  }
  return true;
}

std::u16string KeptStateFiles::listPath() {
  QDir().mkpath(QFileInfo(listFile_).path());
  return platform::programPath(QFile::encodeName(listFile_).toStdString()).value_or(std::u16string());
}

void KeptStateFiles::forget() {
  QFile::remove(settingsFile_);
  QFile::remove(listFile_);
}

void KeptStateFiles::tell(const std::u16string& text) {
  std::fprintf(stderr, "loomtune: %s\n", QString::fromStdU16String(text).toLocal8Bit().constData());
}

}  // namespace desktop
