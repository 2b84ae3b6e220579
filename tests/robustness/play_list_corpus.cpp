#include "robustness/play_list_corpus.h"

#include <algorithm>

#include "robustness/scramble.h"

namespace robustness {
namespace {

constexpr std::size_t longestRecord = 255;
constexpr int randomFiles = 16;
constexpr std::size_t randomFileBytes = 2048;
constexpr std::size_t largeRandomFileBytes = 64 * 1024;

void appendRecord(Bytes& file, const std::string& characters) {
  file.push_back(static_cast<std::uint8_t>(characters.size()));
  file.insert(file.end(), characters.begin(), characters.end());
}

Bytes records(const std::vector<std::string>& paths) {
  Bytes file;
  for (const std::string& path : paths) appendRecord(file, path);
  return file;
}

std::vector<std::string> songPaths(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back("\\music\\song-" + std::to_string(i) + ".mod");
  return paths;
}

// A path of exactly 255 characters, each record of them different.
std::vector<std::string> longestPaths(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    std::string path = "\\long\\" + std::to_string(i) + "\\";
    path.resize(longestRecord - 4, static_cast<char>('a' + i % 26));
    paths.push_back(path + ".mod");
  }
  return paths;
}

Bytes randomBytes(Scramble& scramble, std::size_t size) {
  Bytes bytes(size);
  for (auto& byte : bytes) byte = scramble.byte();
  return bytes;
}

// Whole records of random length and content.
Bytes randomRecords(Scramble& scramble, int count) {
  Bytes file;
  for (int i = 0; i < count; ++i) {
    const Bytes characters = randomBytes(scramble, scramble.below(longestRecord + 1));
    appendRecord(file, std::string(characters.begin(), characters.end()));
  }
  return file;
}

void addCutCopies(std::vector<PlayListFile>& files, const Bytes& whole) {
  const std::size_t secondRecord = 1 + whole[0];
  const std::size_t thirdRecord = secondRecord + 1 + whole[secondRecord];
  for (const std::size_t cut :
       {std::size_t{1}, secondRecord / 2, secondRecord + 1, thirdRecord + 3, whole.size() - 1}) {
    files.push_back(
        {"cut-at-" + std::to_string(cut) + ".mpl", Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))});
  }
}

}  // namespace

std::vector<PlayListFile> badPlayLists(std::uint64_t seed) {
  std::vector<PlayListFile> files = {{"empty.mpl", {}}};
  for (const std::size_t size : {1, 2, 50, 51, 300, 4096}) {
    files.push_back({"zeros-" + std::to_string(size) + ".mpl", Bytes(size, 0)});
  }
  files.push_back({"ones-768.mpl", Bytes(768, 0xFF)});

  for (const int count : {50, 51, 60})
    files.push_back({std::to_string(count) + "-records.mpl", records(songPaths(count))});
  for (const int count : {10, 50, 60}) {
    files.push_back({std::to_string(count) + "-records-of-255.mpl", records(longestPaths(count))});
  }
  Bytes fullAndCut = records(longestPaths(50));
  fullAndCut.insert(fullAndCut.end(), {static_cast<std::uint8_t>(longestRecord), 'x', 'y'});
  files.push_back({"50-records-then-one-cut.mpl", fullAndCut});

  addCutCopies(files,
               records({"\\music\\first.mod", "\\music\\second.mod", "\\music\\third.mod", "\\music\\fourth.mod"}));
  files.push_back({"length-past-the-end.mpl", {0xFF, 'a', 'b', 'c'}});
  files.push_back({"zero-inside-a-record.mpl", {6, 'a', 'b', 0, 'c', 'd', 'e', 3, 'x', 'y', 'z'}});
  files.push_back({"backslashes-only.mpl", records({"\\", "\\\\\\", "a\\"})});

  std::string control;
  for (char c = 1; c < 0x20; ++c) control += c;
  control += '\x7F';
  std::string high;
  for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);
  files.push_back({"control-and-high-bytes.mpl",
                   records({control, high.substr(0, 128), "\\caf\xC3\xA9\\tune.mod", "\\bad\xC3\\utf8\xE2\x82.mod"})});

  Scramble scramble(seed);
  for (int i = 0; i < randomFiles; ++i) {
    files.push_back(
        {"random-" + std::to_string(i) + ".mpl", randomBytes(scramble, 1 + scramble.below(randomFileBytes))});
  }
  files.push_back({"random-large.mpl", randomBytes(scramble, largeRandomFileBytes)});
  files.push_back({"random-whole-records.mpl", randomRecords(scramble, 40)});
  return files;
}

ExpectedLoad expectedLoad(const Bytes& file, std::size_t capacity) {
  ExpectedLoad expected;
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t length = file[at];
    if (at + 1 + length > file.size()) return expected;
    if (expected.characters.size() == capacity) {
      expected.overCapacity = true;
      expected.selectsFirst = true;
      return expected;
    }
    std::string characters(file.begin() + static_cast<long>(at + 1), file.begin() + static_cast<long>(at + 1 + length));
    expected.characters.push_back(characters);
    at += 1 + length;
  }
  expected.selectsFirst = true;
  return expected;
}

bool isAscii(const std::string& characters) {
  return std::all_of(characters.begin(), characters.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0 && byte < 0x80;
  });
}

}  // namespace robustness
