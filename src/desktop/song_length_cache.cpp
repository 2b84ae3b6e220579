#include "desktop/song_length_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>

namespace desktop {
namespace {

// The file's bytes when it is a regular file of at most the largest size.
std::optional<QByteArray> savedBytes(const QString& fileName) {
  const int descriptor =
      ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat status;
  std::optional<QByteArray> bytes;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size <= SongLengthCache::largestFileBytes) {
    bytes.emplace(static_cast<qsizetype>(status.st_size), '\0');
    qsizetype filled = 0;
    while (filled < bytes->size()) {
      const ssize_t count =
          ::read(descriptor, bytes->data() + filled, static_cast<std::size_t>(bytes->size() - filled));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      filled += count;
    }
    bytes->truncate(filled);
  }
  ::close(descriptor);
  return bytes;
}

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
  std::vector<const Record*> newestFirst;
  for (const auto& [path, record] : records_) newestFirst.push_back(&record);
  std::sort(newestFirst.begin(), newestFirst.end(),
            [](const Record* a, const Record* b) { return a->stored > b->stored; });
  // Each record takes its own bytes and a comma; the rest is the frame around them.
  std::int64_t bytes = static_cast<std::int64_t>(sizeof R"({"songs":[]})");
  std::vector<QByteArray> kept;
  for (const Record* record : newestFirst) {
    QByteArray text =
        QJsonDocument(recordObject(record->file, record->timing, record->digest)).toJson(QJsonDocument::Compact);
    bytes += text.size() + 1;
    if (bytes > largestFileBytes) break;
    kept.push_back(std::move(text));
  }
  QByteArray document = QByteArrayLiteral(R"({"songs":[)");
  for (auto record = kept.rbegin(); record != kept.rend(); ++record) {
    if (record != kept.rbegin()) document += ',';
    document += *record;
  }
  document += "]}";
  if (!QDir().mkpath(QFileInfo(fileName_).absolutePath())) return false;
  if (QFileInfo(fileName_).isSymLink()) QFile::remove(fileName_);
  QSaveFile file(fileName_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(document);
  return file.commit();
}

// In the file the oldest come first, so that stored counts on from them; only
// the newest that are kept are taken.
void SongLengthCache::load() {
  const std::optional<QByteArray> bytes = savedBytes(fileName_);
  if (!bytes) return;
  const QJsonArray songs = QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("songs")).toArray();
  for (qsizetype index = std::max<qsizetype>(0, songs.size() - static_cast<qsizetype>(recordsKept));
       index < songs.size(); ++index) {
    const QJsonObject record = songs[index].toObject();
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
