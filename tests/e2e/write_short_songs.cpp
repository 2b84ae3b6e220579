// Writes two short songs, first.mod and second.mod (under half a second
// each), into the folder given on the command line.
#include <cstdio>
#include <filesystem>

#include "support/module_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const bool written =
      test_support::writeFile(
          folder / "first.mod",
          test_support::protrackerFile(test_support::shortSong({.songName = "First song", .positionCount = 5}))) &&
      test_support::writeFile(
          folder / "second.mod",
          test_support::protrackerFile(test_support::shortSong({.songName = "Second song", .positionCount = 5})));
  return written ? 0 : 1;
}
