// The lengths' cache file: what a start reads of it, and how small a save keeps it.
#include "desktop/song_length_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temporary_folder.h"

namespace {

using desktop::FileStamp;
using desktop::SongLengthCache;

FileStamp stampNumber(std::size_t number, std::size_t pathBytes) {
  std::string path = "/songs/" + std::to_string(number) + ".mod";
  path.insert(1, pathBytes > path.size() ? pathBytes - path.size() : 0, 'a');
  return {.path = path, .size = 1000, .modifiedNs = 7};
}

const SongTiming someTiming{.lengthUs = 84'000'000, .positionStartUs = {0, 2'000'000}};
const std::string someDigest(64, 'a');

class SongLengthCacheTest : public ::testing::Test {
 protected:
  QString fileName() const { return QString::fromStdString(folder.hostPath("song-lengths.json")); }

  TemporaryFolder folder;
};

// Short paths fill the records kept before the largest file; long ones the
// largest file before the records kept.
TEST_F(SongLengthCacheTest, ASaveKeepsTheNewestRecordsThatFitTheLargestFile) {
  for (const std::size_t pathBytes : {20, 4000}) {
    SCOPED_TRACE(pathBytes);
    const std::size_t stored = SongLengthCache::recordsKept + 50;
    {
      SongLengthCache cache(fileName());
      for (std::size_t number = 0; number < stored; ++number)
        cache.store(stampNumber(number, pathBytes), someTiming, someDigest);
      ASSERT_TRUE(cache.save());
    }
    EXPECT_LE(static_cast<std::int64_t>(std::filesystem::file_size(folder.path() / "song-lengths.json")),
              SongLengthCache::largestFileBytes);
    const SongLengthCache read(fileName());
    std::size_t kept = 0;
    while (kept < stored && read.find(stampNumber(stored - 1 - kept, pathBytes))) ++kept;
    EXPECT_GT(kept, 0u) << "the newest record is not kept";
    EXPECT_LE(kept, SongLengthCache::recordsKept);
    for (std::size_t number = 0; number < stored - kept; ++number) {
      ASSERT_FALSE(read.find(stampNumber(number, pathBytes))) << "an older record kept in place of a newer one";
    }
    if (pathBytes == 20) {
      EXPECT_EQ(kept, SongLengthCache::recordsKept);
    }
  }
}

// Larger than any save makes it: a file of another program's, or one filled on purpose.
TEST_F(SongLengthCacheTest, AFileLargerThanASaveIsPassedOver) {
  {
    SongLengthCache cache(fileName());
    cache.store(stampNumber(1, 20), someTiming, someDigest);
    ASSERT_TRUE(cache.save());
  }
  ASSERT_TRUE(SongLengthCache(fileName()).find(stampNumber(1, 20)));
  // Padded with white space, which leaves the JSON whole.
  const std::filesystem::path file = folder.path() / "song-lengths.json";
  const auto padding =
      static_cast<std::size_t>(SongLengthCache::largestFileBytes + 1) - std::filesystem::file_size(file);
  std::ofstream(file, std::ios::app) << std::string(padding, ' ');
  EXPECT_FALSE(SongLengthCache(fileName()).find(stampNumber(1, 20)));
}

TEST_F(SongLengthCacheTest, ALinkToACacheIsNotFollowed) {
  {
    SongLengthCache cache(QString::fromStdString(folder.hostPath("elsewhere.json")));
    cache.store(stampNumber(1, 20), someTiming, someDigest);
    ASSERT_TRUE(cache.save());
  }
  std::filesystem::create_symlink(folder.path() / "elsewhere.json", folder.path() / "song-lengths.json");
  SongLengthCache cache(fileName());
  EXPECT_FALSE(cache.find(stampNumber(1, 20)));
  cache.store(stampNumber(2, 20), someTiming, someDigest);
  ASSERT_TRUE(cache.save());
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "song-lengths.json"));
  EXPECT_TRUE(SongLengthCache(QString::fromStdString(folder.hostPath("elsewhere.json"))).find(stampNumber(1, 20)))
      << "the save wrote through the link";
}

}  // namespace
