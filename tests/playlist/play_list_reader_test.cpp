#include "playlist/play_list_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "playlist/play_list_record.h"

namespace {

using ::testing::ElementsAre;

// A file's content served as File::Read serves it: fewer bytes at the end.
// Also remembers the largest count asked for, which must fit the record buffer.
struct MemoryFile {
  std::string bytes;
  std::size_t offset = 0;
  std::uint32_t largestRequest = 0;

  std::uint32_t read(void* buffer, std::uint32_t count) {
    largestRequest = std::max(largestRequest, count);
    const std::size_t copied = std::min<std::size_t>(count, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, copied);
    offset += copied;
    return static_cast<std::uint32_t>(copied);
  }
};

PlayListContent readAll(MemoryFile& file, std::size_t capacity = 50) {
  return readPlayList([&file](void* buffer, std::uint32_t count) { return file.read(buffer, count); }, capacity);
}

PlayListContent readBytes(std::string bytes) {
  MemoryFile file{std::move(bytes)};
  return readAll(file);
}

std::string record(const std::string& characters) { return static_cast<char>(characters.size()) + characters; }

// Whole files read to their end: the bytes and the paths they hold.
struct WholeFile {
  const char* name;
  std::string bytes;
  std::vector<std::u16string> paths;
};

void PrintTo(const WholeFile& file, std::ostream* out) { *out << file.name; }

class PlayListReaderWholeFile : public ::testing::TestWithParam<WholeFile> {};

TEST_P(PlayListReaderWholeFile, ReadsEveryRecordToTheEnd) {
  const auto content = readBytes(GetParam().bytes);
  EXPECT_EQ(content.paths, GetParam().paths);
  EXPECT_EQ(content.end, PlayListEnd::Complete);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayListReaderWholeFile,
                         ::testing::Values(WholeFile{"TwoRecordExample",
                                                     "\x06\x5c\x61\x2e\x6d\x6f\x64\x04\x62\x2e\x78\x6d",
                                                     {u"\\a.mod", u"b.xm"}},
                                           WholeFile{"EmptyFileHasNoRecords", "", {}},
                                           WholeFile{"ZeroLengthRecordIsAnEmptyPath", std::string(1, '\0'), {u""}},
                                           // Ending the path at the zero would name another file, "a".
                                           WholeFile{"ZeroByteStaysInThePathAsAUnitOfNoHostName",
                                                     record(std::string("a\0mod\0", 6)) + record("b.xm"),
                                                     {u"a\xDC00mod\xDC00", u"b.xm"}}),
                         [](const ::testing::TestParamInfo<WholeFile>& testParam) {
                           return std::string(testParam.param.name);
                         });

TEST(PlayListReader, RecordCutShortKeepsTheWholeRecordsBefore) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"inside the characters", record("a.mod") + "\x05"
                                                  "b.x"},
      {"right after the length byte", record("a.mod") + "\x05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto content = readBytes(c.bytes);
    EXPECT_THAT(content.paths, ElementsAre(u"a.mod"));
    EXPECT_EQ(content.end, PlayListEnd::CutShort);
  }
}

TEST(PlayListReader, LongestRecordFitsTheBuffer) {
  MemoryFile file{record(std::string(255, 'x')) + record("y")};
  const auto content = readAll(file);
  ASSERT_EQ(content.paths.size(), 2u);
  EXPECT_EQ(content.paths[0], std::u16string(255, u'x'));
  EXPECT_EQ(content.paths[1], u"y");
  EXPECT_LE(file.largestRequest, 255u);
}

std::string songRecords(int count) {
  std::string records;
  for (int i = 0; i < count; ++i) records += record("song" + std::to_string(i) + ".mod");
  return records;
}

TEST(PlayListReader, OnlyAWholeRecordBeyondCapacityIsOverCapacity) {
  struct Case {
    const char* name;
    std::string bytes;
    PlayListEnd end;
  };
  const Case cases[] = {
      {"exactly 50 records", songRecords(50), PlayListEnd::Complete},
      {"50 records and a length byte", songRecords(50) + "\x05", PlayListEnd::CutShort},
      {"50 records and a cut record", songRecords(50) + "\x05" + "b.x", PlayListEnd::CutShort},
      {"51 records", songRecords(51), PlayListEnd::OverCapacity},
      {"60 records", songRecords(60), PlayListEnd::OverCapacity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file{c.bytes};
    const auto content = readAll(file);
    ASSERT_EQ(content.paths.size(), 50u);
    EXPECT_EQ(content.paths.front(), u"song0.mod");
    EXPECT_EQ(content.paths.back(), u"song49.mod");
    EXPECT_EQ(content.end, c.end);
    // Reading stops after the first record there is no room for.
    if (c.end == PlayListEnd::OverCapacity) {
      EXPECT_EQ(file.offset, songRecords(51).size());
    }
  }
}

TEST(PlayListPath, DecodesUtf8AndFallsBackToWindows1252) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string path;
  };
  const Case cases[] = {
      {"ASCII", "\\mods\\tune.xm", u"\\mods\\tune.xm"},
      {"UTF-8 Latin-1", "\\caf\xc3\xa9.mod", u"\\caf\u00e9.mod"},
      {"UTF-8 Japanese", "\\\xe6\x9b\xb2.it", u"\\\u66f2.it"},
      {"Windows-1252 e acute and euro", "\\\xe9\x80.mod", u"\\\u00e9\u20ac.mod"},
      {"Windows-1252 undefined byte", "\x81", u"\u0081"},
      {"cut UTF-8 sequence is Windows-1252", "\xc3", u"\u00c3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodePlayListPath(c.bytes), c.path);
  }
}

// Paths written as records: the length byte, then the stored form.
struct PathRecord {
  const char* name;
  std::u16string path;
  std::string record;
};

void PrintTo(const PathRecord& path, std::ostream* out) { *out << path.name; }

class PlayListRecordOfPath : public ::testing::TestWithParam<PathRecord> {};

TEST_P(PlayListRecordOfPath, IsTheLengthByteAndTheStoredForm) {
  PlayListRecordBuffer buffer;
  const auto size = encodePlayListRecord(GetParam().path, buffer);
  ASSERT_EQ(size, GetParam().record.size());
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + *size), GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(Paths, PlayListRecordOfPath,
                         ::testing::Values(PathRecord{"AsciiPathIsOneBytePerCharacter", u"\\a.mod", "\x06\\a.mod"},
                                           PathRecord{"OtherCharactersAreUtf8CountedInBytes", u"\\\u00e9\u20ac",
                                                      "\x06\\\xc3\xa9\xe2\x82\xac"},
                                           PathRecord{"ZeroBytesOfARecordAreWrittenBack",
                                                      u"a\xDC00"
                                                      u"b\xDC00",
                                                      std::string("\x04"
                                                                  "a\0b\0",
                                                                  5)}),
                         [](const ::testing::TestParamInfo<PathRecord>& testParam) {
                           return std::string(testParam.param.name);
                         });

TEST(PlayListRecord, StoredFormOver255BytesIsRefused) {
  PlayListRecordBuffer buffer;
  EXPECT_EQ(encodePlayListRecord(std::u16string(255, u'a'), buffer), 256u);
  EXPECT_EQ(encodePlayListRecord(std::u16string(256, u'a'), buffer), std::nullopt);
  // 128 characters, 256 bytes.
  EXPECT_EQ(encodePlayListRecord(std::u16string(128, u'\u00e9'), buffer), std::nullopt);
}

TEST(PlayListRecord, PathsComeBackFromTheirRecords) {
  const std::u16string paths[] = {
      u"\\home\\ann\\mods\\tune.mod",
      u"\\home\\ann\\M\u00fcsik\\ca\u00f1\u00f3n.xm",
      u"\\muzyka\\\u017b\u00f3\u0142w \u0105\u0119\u015b\u0107\u017a\u0144.s3m",
      u"\\\u97f3\u697d\\\u66f2\u3068\u30c6\u30fc\u30d7.it",
      u"\\emoji\\\U0001F3B5.mod",
      u"\\x\\a.mod\xDC00junk",
      u"\\\U00010000\xDC00.mod",
  };
  for (const auto& path : paths) {
    PlayListRecordBuffer buffer;
    const auto size = encodePlayListRecord(path, buffer);
    ASSERT_TRUE(size);
    ASSERT_EQ(buffer[0], *size - 1);
    EXPECT_EQ(decodePlayListPath(std::string(buffer.begin() + 1, buffer.begin() + *size)), path);
  }
}

}  // namespace
