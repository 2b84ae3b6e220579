/*
 * Answers the play list's request for an entry's tooltip; an empty string means there is none.
 */
#include <optional>

#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "app/time_text.h"
#include "platform/system/paths.h"

// An entry's tooltip is its song's length, once measured.
std::u16string CMainDlg::OnGetEntryTip(int controlId, int index) {
  if (controlId != resource::playList || m_songTimings == nullptr) return {};
  // The index must fit both the list box and the fixed array m_paths, which is read next.
  if (index < 0 || index >= m_list.GetCount() || index >= playListCapacity) return {};
  const std::optional<SongTiming> timing = m_songTimings->timingOf(platform::hostPath(m_paths[index]));
  return timing ? TimeText(timing->lengthUs) : std::u16string();
}
