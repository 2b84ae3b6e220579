/*
 * Appends files handed in from outside to the play list and tells the user what was left out.
 * AppendFiles and OpenFiles both go through AppendFilesUntold, which feeds the paths one by one to
 * a HandedFileAppender. That object treats each path as a play list file, a folder or a single
 * entry, and gathers problems instead of showing them. Keeping the telling apart lets OpenFiles
 * start the song in between. InitPlayer must have run before, since m_playback supplies the module
 * extensions and says whether a song plays.
 */
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_dlg.h"
#include "app/play_list_full_message.h"
#include "app/resource_ids.h"
#include "platform/system/folders.h"
#include "platform/system/paths.h"
#include "platform/system/text.h"
#include "platform/system/text_format.h"
#include "platform/window/message_box.h"
#include "playlist/display_name.h"
#include "playlist/play_list_reader.h"

namespace {

// The add dialog hands out no longer path, and playing copies no more.
constexpr std::size_t longestPath = platform::MAX_PATH - 1;
// A message lists this many names, then how many more there are.
constexpr std::size_t namesListedAtMost = 10;

// A function, unlike the other heading, because the length limit is formatted into the text.
std::u16string unusableNamesHeading() {
  return platform::formatText(
      u"These files were not added: their names contain a backslash or characters that are not valid UTF-8, or are "
      u"longer than %d characters.",
      longestPath);
}
constexpr char16_t unreachableHeading[] = u"These files were not added: they cannot be found or read.";

// The extension after a name's last dot, in lower case; empty without one.
std::string extensionOf(std::u16string_view name) {
  // The last dot counts: "Song.old.XM" gives "xm", and a name that ends in a dot gives an empty
  // extension.
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  std::string extension;
  for (const char16_t c : platform::lowerAscii(name.substr(dot + 1))) {
    if (c > 0x7F) return {};  // no loader's extension has such a character
    extension += static_cast<char>(c);
  }
  return extension;
}

// Goes by the name alone; the content is first looked at when AppendPlayListFile reads it.
bool isPlayListFile(std::u16string_view path) { return extensionOf(DisplayName(path)) == "mpl"; }

// As a file manager lists them: letters in either case together.
bool comesFirstByName(const std::u16string& left, const std::u16string& right) {
  // Names that differ only in case, such as "A.xm" and "a.xm", are then compared exactly, so two
  // different names never count as equal and the order does not depend on how the folder was
  // listed.
  const std::u16string leftLower = platform::lowerAscii(left);
  const std::u16string rightLower = platform::lowerAscii(right);
  return leftLower != rightLower ? leftLower < rightLower : left < right;
}

// Adds no second backslash after a folder that already ends in one, such as a root.
std::u16string inFolder(const std::u16string& folder, const std::u16string& name) {
  return folder.empty() || folder.back() == u'\\' ? folder + name : folder + u'\\' + name;
}

std::u16string listingMessage(std::u16string_view heading, const std::vector<std::u16string>& names) {
  std::u16string text(heading);
  for (std::size_t i = 0; i < std::min(names.size(), namesListedAtMost); ++i) text += u"\n" + names[i];
  // With 13 names, ten are listed and "... and 3 more" follows; with exactly ten there is no such
  // line.
  if (names.size() > namesListedAtMost) {
    const std::string more = std::to_string(names.size() - namesListedAtMost);
    text += u"\n... and " + std::u16string(more.begin(), more.end()) + u" more";
  }
  return text;
}

// One run of AppendFiles: appends the files one by one and keeps what the
// user is told once all are in.
class HandedFileAppender {
 public:
  // Starts the unusable names with those refused before the run, so that they share one message
  // with the ones found here.
  HandedFileAppender(CMainDlg& dialog, const std::vector<std::u16string>& refusedNames)
      : dialog_(dialog), moduleExtensions_(dialog.m_playback->moduleFileExtensions()), unusableNames_(refusedNames) {}

  // False once the play list is full.
  bool append(const std::u16string& path) {
    // Comes before any look at the path: once the list is full, the run ends even if the next file
    // is missing, and the files after it are not examined.
    if (dialog_.m_list.GetCount() >= CMainDlg::playListCapacity) return noRoom();
    if (path.size() > longestPath) {
      unusableNames_.push_back(platform::hostPathText(path));
      // True although nothing was added: one bad file does not stop the run, only a full list
      // does.
      return true;
    }
    switch (platform::pathKind(path)) {
      case platform::PathKind::Missing:
      case platform::PathKind::Unreadable:
        unreachable_.push_back(platform::hostPathText(path));
        return true;
      case platform::PathKind::Folder:
        return appendFolder(path);
      case platform::PathKind::File:
        break;
    }
    if (!isPlayListFile(path)) return appendEntry(path);
    // An empty answer, for a file that could not be opened or read, is not equal to OverCapacity,
    // so the run goes on with the next path.
    if (dialog_.AppendPlayListFile(path) == PlayListEnd::OverCapacity) return noRoom();
    return true;
  }

  // At most three texts, one for each kind of problem; a run without problems gives none, and
  // tell() then shows nothing.
  std::vector<std::u16string> messages() const {
    std::vector<std::u16string> texts;
    if (!unusableNames_.empty()) texts.push_back(listingMessage(unusableNamesHeading(), unusableNames_));
    if (!unreachable_.empty()) texts.push_back(listingMessage(unreachableHeading, unreachable_));
    if (full_) texts.push_back(playListFullMessage());
    return texts;
  }

 private:
  bool noRoom() {
    full_ = true;
    return false;
  }

  bool appendEntry(const std::u16string& path) {
    // Checked again for each entry, because a folder adds many after the single check in append().
    if (dialog_.m_list.GetCount() >= CMainDlg::playListCapacity) return noRoom();
    dialog_.AppendEntry(path);
    return true;
  }

  // The module files directly inside, by name; other files and folders are left alone.
  bool appendFolder(const std::u16string& folder) {
    platform::FolderContent content = platform::listFolder(folder);
    if (!content.readable) {
      unreachable_.push_back(platform::hostPathText(folder));
      return true;
    }
    for (const std::u16string& name : content.unusableNames) {
      // Only names that look like modules are reported; other files in the folder are passed over
      // in silence, whether their names are usable or not.
      if (isModuleFileName(name)) unusableNames_.push_back(platform::hostPathText(inFolder(folder, name)));
    }
    std::vector<std::u16string>& names = content.fileNames;
    names.erase(
        std::remove_if(names.begin(), names.end(), [this](const auto& name) { return !isModuleFileName(name); }),
        names.end());
    std::sort(names.begin(), names.end(), comesFirstByName);
    for (const std::u16string& name : names) {
      const std::u16string path = inFolder(folder, name);
      // The folder's own path was short enough, but with the name added it may no longer be.
      if (path.size() > longestPath) {
        unusableNames_.push_back(platform::hostPathText(path));
      } else if (platform::pathKind(path) != platform::PathKind::File) {
        // Listed a moment ago, but not found as a file when asked for by its path.
        unreachable_.push_back(platform::hostPathText(path));
      } else if (!appendEntry(path)) {
        // The list is full and full_ is already set; the folder's remaining names are dropped, and
        // append() passes the false on to end the whole run.
        return false;
      }
    }
    return true;
  }

  // extensionOf gives lower case without the dot, so only extensions held in that form can match.
  bool isModuleFileName(std::u16string_view name) const { return moduleExtensions_.count(extensionOf(name)) != 0; }

  CMainDlg& dialog_;
  const std::set<std::string> moduleExtensions_;
  std::vector<std::u16string> unusableNames_;
  std::vector<std::u16string> unreachable_;
  bool full_ = false;
};

void tell(const std::vector<std::u16string>& messages) {
  for (const std::u16string& text : messages) platform::MessageBox(text);
}

}  // namespace

CMainDlg::Appended CMainDlg::AppendFilesUntold(const platform::HandedFiles& files) {
  // Entries go to the end, so the old count is the index of the first new one: with 4 entries
  // before, the first one added is number 4.
  const int firstAppended = m_list.GetCount();
  HandedFileAppender appender(*this, files.refusedNames);
  for (const std::u16string& path : files.paths) {
    if (!appender.append(path)) break;
  }
  // The count must have grown, or firstAppended would point past the list's end. While a song
  // plays, the selection is left where it is.
  const bool selected = m_list.GetCount() > firstAppended && !m_playback->playing();
  if (selected) m_list.SetCurSel(firstAppended);
  return {.selected = selected, .messages = appender.messages()};
}

// Does not save the list itself; callers do that afterwards, as OnDropFiles does.
bool CMainDlg::AppendFiles(const platform::HandedFiles& files) {
  const Appended appended = AppendFilesUntold(files);
  tell(appended.messages);
  return appended.selected;
}

// The song starts before anything is told: a message stays over it while it plays.
void CMainDlg::OpenFiles(const platform::HandedFiles& files) {
  const Appended appended = AppendFilesUntold(files);
  if (appended.selected) PlaySelected();
  tell(appended.messages);
  // Comes last, so that the new entries and the new selection are both in what is written.
  KeepListAndSettings();
}

// A drop on another control appends nothing. The answer of AppendFiles is not used, so a drop can
// move the selection without starting the song.
void CMainDlg::OnDropFiles(int controlId, const platform::HandedFiles& files) {
  if (controlId == resource::playList) AppendFiles(files);
  KeepListAndSettings();
}
