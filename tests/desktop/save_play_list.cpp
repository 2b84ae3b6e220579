// Saves a play list as a user does: each file added with the "plus" cell, then
// the list saved with the save cell, on the headless window backend. Ends with
// 1 when the list was not saved as asked, or the program said anything.
// Usage: loomtune_save_play_list LIST.mpl FILE...
#include <cstdio>
#include <string>

#include "platform/system/text.h"
#include "support/headless_main_window.h"

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fputs("usage: loomtune_save_play_list LIST.mpl FILE...\n", stderr);
    return 2;
  }
  test_support::HeadlessProgramWindows windows;
  int entries = 0;
  test_support::withMainWindow(windows, [&](CMainDlg& dialog, platform::HeadlessDialog& window) {
    for (int index = 2; index < argc; ++index) {
      windows.answerNextFileDialog(std::string(argv[index]));
      test_support::tapCell(dialog, window, StripCell::Plus);
    }
    entries = dialog.m_list.GetCount();
    windows.answerNextFileDialog(std::string(argv[1]));
    test_support::tapCell(dialog, window, StripCell::Save);
  });
  for (const std::u16string& message : windows.messages) {
    std::fprintf(stderr, "the program said: %s\n", platform::encodeUtf8(message).c_str());
  }
  if (entries != argc - 2) std::fprintf(stderr, "the list holds %d entries, not %d\n", entries, argc - 2);
  return windows.messages.empty() && entries == argc - 2 ? 0 : 1;
}
