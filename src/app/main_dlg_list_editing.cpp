#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "app/main_dlg.h"
#include "app/play_list_full_message.h"
#include "platform/system/paths.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "playlist/display_name.h"

namespace {

// The handheld's own pair first, selected when the dialog opens; then every
// format the library reads, and every file.
std::u16string addFilter(const Playback& playback) {
  using namespace std::string_view_literals;
  std::u16string filter(u"MOD-type files\0*.mod;*.med;*.s3m;*.stm;*.xm\0All module files\0"sv);
  filter += playback.moduleFilePatterns();
  filter += u"\0All files (*)\0*.*\0"sv;  // c_str() adds the zero that ends the list
  return filter;
}
constexpr char16_t addTitle[] = u"Open MOD or similar file";

}  // namespace

void CMainDlg::AddFile() {
  if (m_list.GetCount() >= playListCapacity) {
    platform::MessageBox(playListFullMessage());
    return;
  }
  std::array<char16_t, platform::MAX_PATH> file{};
  platform::OpenFileName record;
  record.owner = this;
  const std::u16string filter = addFilter(*m_playback);
  record.filter = filter.c_str();
  record.file = file.data();
  record.maxFile = file.size();
  record.title = addTitle;
  record.flags = platform::OFN_EXPLORER;
  if (platform::GetOpenFileName(record) == 0) return;
  const int index = AppendEntry(std::u16string(file.data()));
  if (index != platform::LB_ERR) m_list.SetCurSel(index);
}

int CMainDlg::AppendEntry(const std::u16string& path) {
  const int index = m_list.AddString(DisplayName(path));
  if (index == platform::LB_ERR) return platform::LB_ERR;  // a refused name keeps no path
  if (index >= playListCapacity) {
    m_list.DeleteString(index);  // no slot to keep its path in
    return platform::LB_ERR;
  }
  m_paths[index] = path;
  if (m_entryObserver) m_entryObserver->entryAdded(platform::hostPath(path));
  return index;
}

void CMainDlg::RemoveSelected() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR) return;
  m_list.DeleteString(selected);
  // The old last slot keeps its path; slots at or beyond the count are never read.
  for (int i = selected; i < m_list.GetCount(); ++i) m_paths[i] = m_paths[i + 1];
  // The following entry now has this index; after the last entry nothing is selected.
  m_list.SetCurSel(selected);
}

void CMainDlg::MoveUp() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR || selected == 0) return;
  std::swap(m_paths[selected], m_paths[selected - 1]);
  const std::u16string name = m_list.GetText(selected);
  m_list.DeleteString(selected);
  m_list.InsertString(selected - 1, name);
  m_list.SetCurSel(selected - 1);
}

void CMainDlg::MoveDown() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR || selected == m_list.GetCount() - 1) return;
  std::swap(m_paths[selected], m_paths[selected + 1]);
  const std::u16string name = m_list.GetText(selected);
  m_list.DeleteString(selected);
  m_list.InsertString(selected + 1, name);
  m_list.SetCurSel(selected + 1);
}
