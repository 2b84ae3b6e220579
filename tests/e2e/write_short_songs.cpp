// Writes short songs (under half a second each) into the folder given on the
// command line: first.mod and second.mod, and long-name.s3m, whose name of 28
// characters is too long for the main window's information text.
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
          test_support::protrackerFile(test_support::shortSong({.songName = "Second song", .positionCount = 5}))) &&
      test_support::writeFile(folder / "long-name.s3m",
                              test_support::screamTrackerFile(test_support::shortSong(
                                  {.songName = "A song with a name too long!", .positionCount = 5})));
  return written ? 0 : 1;
}
