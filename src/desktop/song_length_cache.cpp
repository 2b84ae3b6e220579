#include "desktop/song_length_cache.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

namespace desktop {
namespace {

// Enough for every list a user keeps, small enough to read at every start.
constexpr std::size_t recordsKept = 2000;
constexpr qint64 largestCacheBytes = 64 * 1024 * 1024;

// JSON numbers are doubles: exact up to 2^53, far beyond any size, time or length here.
bool isWholeNumber(const QJsonValue& value) {
  return value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger());
}

std::optional<SongTiming> timingOf(const QJsonObject& record) {
  const QJsonValue length = record.value(QStringLiteral("lengthUs"));
  const QJsonValue starts = record.value(QStringLiteral("positionStartUs"));
  if (!isWholeNumber(length) || length.toInteger() < 0 || !starts.isArray()) return std::nullopt;
  SongTiming timing{.lengthUs = length.toInteger(), .positionStartUs = {}};
  for (const QJsonValue start : starts.toArray()) {
    if (!isWholeNumber(start) || start.toInteger() < -1) return std::nullopt;
    timing.positionStartUs.push_back(start.toInteger());
  }
  return timing;
}

std::optional<FileStamp> fileOf(const QJsonObject& record) {
  const QJsonValue path = record.value(QStringLiteral("path"));
  const QJsonValue size = record.value(QStringLiteral("size"));
  const QJsonValue modified = record.value(QStringLiteral("modifiedNs"));
  if (!path.isString() || !isWholeNumber(size) || !isWholeNumber(modified)) return std::nullopt;
  return FileStamp{.path = path.toString().toStdString(), .size = size.toInteger(), .modifiedNs = modified.toInteger()};
}

// 64 hexadecimal digits, or empty.
std::string recordedDigest(const QJsonObject& record) {
  const QString digest = record.value(QStringLiteral("sha256")).toString();
  const bool hex =
      std::all_of(digest.begin(), digest.end(), [](QChar c) { return c.isDigit() || (c >= u'a' && c <= u'f'); });
  return digest.size() == 64 && hex ? digest.toStdString() : std::string();
}

QJsonObject recordObject(const FileStamp& file, const SongTiming& timing, const std::string& digest) {
  QJsonArray starts;
  for (const std::int64_t start : timing.positionStartUs) starts.append(static_cast<qint64>(start));
  return QJsonObject{{QStringLiteral("path"), QString::fromStdString(file.path)},
                     {QStringLiteral("size"), static_cast<qint64>(file.size)},
                     {QStringLiteral("modifiedNs"), static_cast<qint64>(file.modifiedNs)},
                     {QStringLiteral("lengthUs"), static_cast<qint64>(timing.lengthUs)},
                     {QStringLiteral("positionStartUs"), starts},
                     {QStringLiteral("sha256"), QString::fromStdString(digest)}};
}

}  // namespace

std::optional<FileStamp> stampOf(const std::string& hostFileName) {
  struct stat status;
  if (::stat(hostFileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileStamp{.path = hostFileName,
                   .size = static_cast<std::int64_t>(status.st_size),
                   .modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                                 static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

QString songLengthCacheFile() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (!QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
  return base + QStringLiteral("/loomtune/song-lengths.json");
}

SongLengthCache::SongLengthCache(QString fileName) : fileName_(std::move(fileName)) { load(); }

std::optional<SongTiming> SongLengthCache::find(const FileStamp& file) const {
  const auto found = records_.find(file.path);
  if (found == records_.end() || !(found->second.file == file)) return std::nullopt;
  return found->second.timing;
}

std::optional<std::string> SongLengthCache::digestOf(const FileStamp& file) const {
  const auto found = records_.find(file.path);
  if (found == records_.end() || !(found->second.file == file) || found->second.digest.empty()) return std::nullopt;
  return found->second.digest;
}

void SongLengthCache::store(const FileStamp& file, const SongTiming& timing, const std::string& digest) {
  records_.insert_or_assign(file.path, Record{.file = file, .timing = timing, .digest = digest, .stored = ++stored_});
  if (records_.size() > recordsKept) forgetOldest();
}

bool SongLengthCache::save() const {
  std::vector<const Record*> inOrder;
  for (const auto& [path, record] : records_) inOrder.push_back(&record);
  std::sort(inOrder.begin(), inOrder.end(), [](const Record* a, const Record* b) { return a->stored < b->stored; });
  QJsonArray songs;
  for (const Record* record : inOrder) songs.append(recordObject(record->file, record->timing, record->digest));
  if (!QDir().mkpath(QFileInfo(fileName_).absolutePath())) return false;
  QSaveFile file(fileName_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(QJsonObject{{QStringLiteral("songs"), songs}}).toJson(QJsonDocument::Compact));
  return file.commit();
}

// In the file the oldest come first, so that stored counts on from them.
void SongLengthCache::load() {
  QFile file(fileName_);
  if (!file.open(QIODevice::ReadOnly) || file.size() > largestCacheBytes) return;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  for (const QJsonValue value : document.object().value(QStringLiteral("songs")).toArray()) {
    const QJsonObject record = value.toObject();
    const std::optional<FileStamp> stamp = fileOf(record);
    const std::optional<SongTiming> timing = timingOf(record);
    if (stamp && timing) store(*stamp, *timing, recordedDigest(record));
  }
}

void SongLengthCache::forget(const std::string& hostFileName) { records_.erase(hostFileName); }

void SongLengthCache::forgetOldest() {
  const auto oldest = std::min_element(records_.begin(), records_.end(),
                                       [](const auto& a, const auto& b) { return a.second.stored < b.second.stored; });
  records_.erase(oldest);
}

}  // namespace desktop
