/*
 * Moves the play list between the window and a file of path records. Loading picks and opens a
 * file, clears the list and passes the open file to AppendPlayListEntries; appending a file by its
 * path takes the same route without the dialog or the clearing. Saving encodes the paths in
 * m_paths one record at a time and collects the names of the entries that do not fit a record.
 */
#include <algorithm>
#include <vector>

#include "app/main_dlg.h"
#include "platform/system/file.h"
#include "platform/system/text_format.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "playlist/play_list_reader.h"
#include "playlist/play_list_record.h"

namespace {

constexpr char16_t playListFilter[] = u"MOD Play List (*.mpl)|*.mpl|All Files (*.*)|*.*||";
constexpr std::uint32_t playListDialogFlags = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT;

std::u16string leftOutMessage(const std::vector<std::u16string>& names) {
  std::u16string text = u"Their paths are too long for a play list file, so these entries were not saved:";
  for (const auto& name : names) text += u"\n" + name;
  return text;
}

}  // namespace

// The list is replaced only once the picked file is open: a Cancel, or a file
// that cannot be opened, leaves it as it was.
void CMainDlg::LoadPlayList() {
  platform::FileDialog dialog(true, nullptr, nullptr, playListDialogFlags, playListFilter, nullptr);
  if (dialog.DoModal() != platform::IDOK) return;
  platform::File file;
  if (!OpenPlayListFile(file, dialog.GetPathName())) return;
  m_list.ResetContent();
  const std::optional<PlayListEnd> end = AppendPlayListEntries(file);
  // A failed read was already reported in AppendPlayListEntries; like a file cut short, it keeps
  // the entries read so far but selects none.
  if (!end || *end == PlayListEnd::CutShort) return;
  m_list.SetCurSel(0);
  if (*end == PlayListEnd::OverCapacity) {
    platform::MessageBox(
        platform::formatText(u"A play list holds %d entries: only the first %d entries of the file were loaded.",
                             playListCapacity, playListCapacity));
  }
}

// Adds to the entries already listed. An empty result means that the file could not be opened or
// read, and the user has been told by then.
std::optional<PlayListEnd> CMainDlg::AppendPlayListFile(const std::u16string& path) {
  platform::File file;
  if (!OpenPlayListFile(file, path)) return std::nullopt;
  return AppendPlayListEntries(file);
}

bool CMainDlg::OpenPlayListFile(platform::File& file, const std::u16string& path) {
  if (file.Open(path, platform::File::modeRead)) return true;
  platform::MessageBox(u"Can't open load file");
  return false;
}

std::optional<PlayListEnd> CMainDlg::AppendPlayListEntries(platform::File& file) {
  // Without the min, a count above the capacity would give a negative room, which the cast to
  // std::size_t turns into a huge limit. A full list gives 0.
  const int room = playListCapacity - std::min(m_list.GetCount(), playListCapacity);
  const PlayListContent content = readPlayList(
      [&file](void* buffer, std::uint32_t count) { return file.Read(buffer, count); }, static_cast<std::size_t>(room));
  file.Close();
  for (const auto& entryPath : content.paths) {
    if (AppendEntry(entryPath) == platform::LB_ERR) break;
  }
  if (file.readFailed()) {
    platform::MessageBox(u"Can't read load file");
    return std::nullopt;
  }
  return content.end;
}

void CMainDlg::SavePlayList() {
  platform::FileDialog dialog(false, u"mpl", u"list.mpl", playListDialogFlags, playListFilter, nullptr);
  if (dialog.DoModal() != platform::IDOK) return;
  platform::File file;
  if (!file.Open(dialog.GetPathName(), platform::File::modeCreate | platform::File::modeWrite)) {
    platform::MessageBox(u"Can't open save file");
    return;
  }
  std::vector<std::u16string> leftOut;
  PlayListRecordBuffer record;
  for (int i = 0; i < std::min(m_list.GetCount(), playListCapacity); ++i) {
    const auto size = encodePlayListRecord(m_paths[i], record);
    if (!size) {
      leftOut.push_back(m_list.GetText(i));
    } else if (!file.Write(record.data(), static_cast<std::uint32_t>(*size))) {
      // Ends the loop only; the failed write shows up below as Close returning false, so the
      // left-out names are not listed for a file that was not saved.
      break;
    }
  }
  // Closing puts the new file in place only when every record was written.
  if (!file.Close()) {
    platform::MessageBox(u"Can't write save file");
    return;
  }
  if (!leftOut.empty()) platform::MessageBox(leftOutMessage(leftOut));
}
