#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "player/song_timing.h"

namespace desktop {

// A file as it is now: a measured timing holds only while its size and time
// of change stay the same.
struct FileStamp {
  std::string path;  // the host file name
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;

  bool operator==(const FileStamp&) const = default;
};

// Nothing when the file cannot be looked at.
std::optional<FileStamp> stampOf(const std::string& hostFileName);

// $XDG_CACHE_HOME/loomtune/song-lengths.json, or ~/.cache/loomtune/song-lengths.json
// without an absolute $XDG_CACHE_HOME.
QString songLengthCacheFile();

// The songs measured before, by file: one timing for each path, the latest,
// with the digest of the bytes measured, kept in a JSON file. A file that is missing or damaged, wholly or in a
// record, counts as that much not measured.
class SongLengthCache {
 public:
  // The newest records kept, enough for every list a user keeps; and the
  // largest file read or written, so that every start reads it quickly.
  static constexpr std::size_t recordsKept = 2000;
  static constexpr std::int64_t largestFileBytes = 4 * 1024 * 1024;

  // Reads only a regular file at fileName itself, not through a link, and one
  // no larger than a saved cache; a FIFO or a device is never waited on.
  explicit SongLengthCache(QString fileName);

  std::optional<SongTiming> find(const FileStamp& file) const;
  // The digest of the bytes measured; nothing for a record of a cache that kept none.
  std::optional<std::string> digestOf(const FileStamp& file) const;
  void store(const FileStamp& file, const SongTiming& timing, const std::string& digest);
  void forget(const std::string& hostFileName);
  // Writes the file whole beside its place and then puts it there, so that a
  // save cut short leaves the old cache; a link in its place is replaced, not
  // followed. The oldest records are left out where the newest fill the
  // largest file. False when it could not be written.
  bool save() const;

 private:
  struct Record {
    FileStamp file;
    SongTiming timing;
    std::string digest;
    std::uint64_t stored = 0;  // the order of storing, so that the oldest go first
  };

  void load();
  void forgetOldest();

  QString fileName_;
  std::map<std::string, Record> records_;
  std::uint64_t stored_ = 0;
};

}  // namespace desktop
