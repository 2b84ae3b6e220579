#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_dlg.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "platform/system/paths.h"
#include "platform/system/text_format.h"
#include "platform/window/message_box.h"
#include "playlist/play_list_reader.h"
#include "playlist/play_list_record.h"
#include "settings/kept_state.h"

namespace {

// The kept list's paths; nothing when the file is missing or is not a whole
// list the program could have written.
std::optional<std::vector<std::u16string>> readKeptList(const std::u16string& path) {
  if (platform::pathKind(path) == platform::PathKind::Missing) return std::nullopt;
  platform::File file;
  if (!file.Open(path, platform::File::modeRead)) return std::nullopt;
  const PlayListContent content =
      readPlayList([&file](void* buffer, std::uint32_t count) { return file.Read(buffer, count); },
                   static_cast<std::size_t>(CMainDlg::playListCapacity));
  file.Close();
  if (file.readFailed() || content.end != PlayListEnd::Complete) return std::nullopt;
  return content.paths;
}

bool inRange(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
  return value >= minimum && value <= maximum;
}

bool usable(const KeptSettings& kept, std::size_t entries) {
  return inRange(kept.buffer.bufferMs, minimumBufferMs, maximumBufferMs) &&
         inRange(kept.buffer.refillPercent, minimumRefillPercent, maximumRefillPercent) &&
         inRange(kept.sound.separationPercent, minimumSeparationPercent, maximumSeparationPercent) &&
         kept.selection >= -1 && kept.selection < static_cast<int>(entries);
}

}  // namespace

// Anything that cannot be used makes this a first start, and the files stay
// as they are until the user asks to keep the list and settings again.
void CMainDlg::RestoreKeptState() {
  if (!m_keptState) return;
  const std::optional<KeptSettings> kept = m_keptState->readSettings();
  if (!kept) return;
  const std::u16string listPath = m_keptState->listPath();
  const std::optional<std::vector<std::u16string>> paths = readKeptList(listPath);
  if (!paths) {
    m_keptState->tell(
        platform::formatText(u"the kept play list %S cannot be read; starting afresh and leaving it as it is.",
                             platform::hostPath(listPath).c_str()));
    return;
  }
  if (!usable(*kept, paths->size())) {
    m_keptState->tell(
        u"the kept settings hold a value out of range or a selection past the list's end; starting afresh and "
        u"leaving the files as they are.");
    return;
  }
  for (const std::u16string& path : *paths) AppendEntry(path);
  if (kept->selection >= 0) m_list.SetCurSel(kept->selection);
  BufferSettings = kept->buffer;
  SoundSettings = kept->sound;
  Keeping.listAndSettings = true;
}

// The list first: settings that name a selection are only written beside the list they select in.
void CMainDlg::KeepListAndSettings() {
  if (!m_keptState || !Keeping.listAndSettings) return;
  const std::u16string listPath = m_keptState->listPath();
  platform::File file;
  bool written = file.Open(listPath, platform::File::modeCreate | platform::File::modeWrite);
  int selection = -1;
  int kept = 0;
  PlayListRecordBuffer record;
  for (int i = 0; written && i < std::min(m_list.GetCount(), playListCapacity); ++i) {
    // A path too long for a record cannot be kept; the selection counts the entries that are.
    const auto size = encodePlayListRecord(m_paths[i], record);
    if (!size) continue;
    if (i == m_list.GetCurSel()) selection = kept;
    written = file.Write(record.data(), static_cast<std::uint32_t>(*size));
    ++kept;
  }
  if (!file.Close() || !written) {
    TellKeepingFault(
        platform::formatText(u"the play list cannot be kept in %S.", platform::hostPath(listPath).c_str()));
    return;
  }
  if (!m_keptState->writeSettings({.buffer = BufferSettings, .sound = SoundSettings, .selection = selection})) {
    TellKeepingFault(u"the settings cannot be kept.");
  }
}

// Every change of the list or a setting meets the same fault again.
void CMainDlg::TellKeepingFault(const std::u16string& text) {
  if (std::exchange(m_keepingFaultTold, true)) return;
  m_keptState->tell(text);
  std::u16string sentence = text;
  sentence[0] = static_cast<char16_t>(std::toupper(sentence[0]));
  platform::MessageBox(u"Can't keep the list and settings:\n" + sentence +
                       u"\nChanges made from now on may not be kept either.");
}

void CMainDlg::SetKeeping(bool keep) {
  Keeping.listAndSettings = keep;
  if (!m_keptState) return;
  if (keep) {
    KeepListAndSettings();
  } else {
    m_keptState->forget();
  }
}

void CMainDlg::OnOK() {
  KeepListAndSettings();
  platform::Dialog::OnOK();
}

void CMainDlg::OnCancel() {
  KeepListAndSettings();
  platform::Dialog::OnCancel();
}
