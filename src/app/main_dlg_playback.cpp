#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "app/time_text.h"
#include "driver/winwave_driver.h"
#include "platform/system/text.h"
#include "platform/system/text_format.h"
#include "platform/window/message_box.h"
#include "player/module_library.h"
#include "player/player_state.h"
#include "player/seek_target.h"
#include "settings/buffer_settings.h"
#include "settings/playback_settings.h"

namespace {

constexpr int sliderPageSize = 10;

// The host file name the library is handed for a play-list path.
std::string hostFileName(const std::u16string& entry) {
  char16_t path[pathBufferUnits] = {};
  std::copy_n(entry.begin(), std::min<std::size_t>(entry.size(), pathBufferUnits - 1), path);
  char fileName[fileNameBytes] = {};
  NarrowCopy(path, fileName, pathBufferUnits);
  return fileName;
}

void ReportSoundOutputFailure(int error) {
  platform::MessageBox(platform::formatText(u"Can't open the sound output:\n%S", WinWave_ErrorText(error)));
}

// A start's copy of the settings as the user has them now.
LibrarySettings settingsNow() { return {.buffer = BufferSettings, .sound = mixingSoundSettings()}; }

}  // namespace

void CMainDlg::InitPlayer() {
  BufferSettings.bufferMs = defaultBufferMs;
  BufferSettings.refillPercent = defaultRefillPercent;
  m_playback =
      std::make_unique<Playback>(static_cast<PlaybackObserver&>(*this), settingsNow(), PlaybackSettings.repeat);
  if (m_mediaControls) m_playback->addObserver(*m_mediaControls);
  if (m_clearance) {
    m_playback->setClearance(m_clearance);
    m_clearance->addObserver(static_cast<ClearanceObserver&>(*this));
  }
}

void CMainDlg::PlaySelected() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR) return;
  StartEntry(selected, Start::Play);
}

// A file that is not cleared yet is read by the helper at once; the start
// waits for it, and is dropped when the selection moves on meanwhile. A file
// refused goes to the playback, which plays it as a file with no module.
void CMainDlg::StartEntry(int entry, Start how) {
  const std::string fileName = hostFileName(m_paths[entry]);
  m_awaitedStart.reset();
  if (m_clearance && m_clearance->readyToPlay(fileName) == ModuleClearance::Readiness::Measuring) {
    m_awaitedStart = AwaitedStart{.entry = entry, .fileName = fileName, .how = how};
    return;
  }
  if (how == Start::Play) {
    m_playback->play(fileName.c_str(), m_list.GetText(entry), settingsNow());
  } else {
    m_playback->follow(fileName.c_str(), m_list.GetText(entry), settingsNow());
  }
}

void CMainDlg::clearanceDecided(const std::string& fileName) {
  if (!m_awaitedStart || m_awaitedStart->fileName != fileName) return;
  const AwaitedStart start = *std::exchange(m_awaitedStart, std::nullopt);
  if (start.entry == m_list.GetCurSel() && hostFileName(m_paths[start.entry]) == fileName)
    StartEntry(start.entry, start.how);
}

void CMainDlg::fileBrokeReader(const std::string& fileName) {
  std::u16string shown = platform::decodeShownName(fileName);
  for (int entry = 0; entry < m_list.GetCount(); ++entry) {
    if (hostFileName(m_paths[entry]) == fileName) shown = m_list.GetText(entry);
  }
  platform::MessageBox(shown +
                       u" broke the song reader, so it will not be played.\n\n"
                       u"The file may be damaged, or made to harm the player.");
}

// There is no resume: the next play loads the selected entry again from its start.
void CMainDlg::StopAndRewind() {
  m_awaitedStart.reset();
  m_playback->stopAndRewind();
  ShowPosition(0);
}

void CMainDlg::PlayPrevious() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR || selected == 0) return;
  m_list.SetCurSel(selected - 1);
  PlaySelected();
}

void CMainDlg::PlayNext() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR || selected + 1 == m_list.GetCount()) return;
  m_list.SetCurSel(selected + 1);
  PlaySelected();
}

std::optional<SongTiming> CMainDlg::PlayedSongTiming() const {
  if (!m_songTimings || !m_playback || m_playback->fileName()[0] == '\0') return std::nullopt;
  return m_songTimings->timingOf(m_playback->fileName());
}

bool CMainDlg::SeekToTime(std::int64_t us) {
  const std::optional<SongTiming> timing = PlayedSongTiming();
  if (!timing || !m_playback->playing()) return false;
  const std::optional<SeekTarget> target = seekTargetAt(*timing, us);
  if (!target) return false;
  ShowPosition(target->position);
  m_playback->seek(*target);
  return true;
}

// The user's moves of the slider reach the playback thread as seeks; the
// played time goes on from the position's start when the song's timing is known.
// A notification that leaves the thumb where the program put it (the end of
// a key press or a drag, the release of a key whose press went elsewhere) moves
// nothing: seeking there would take the song back to its position's start.
void CMainDlg::OnHScroll(unsigned code, unsigned position, platform::TrackBar* bar) {
  if (bar == &m_positionSlider && m_positionSlider.GetPos() != m_shownPosition) {
    const int sought = m_shownPosition = m_positionSlider.GetPos();
    const std::optional<SongTiming> timing = PlayedSongTiming();
    const std::optional<SeekTarget> target = timing ? positionTargetOf(*timing, sought) : std::nullopt;
    if (target) {
      m_playback->seek(*target);
    } else {
      m_playback->seek(sought);
    }
  }
  platform::Dialog::OnHScroll(code, position, bar);
}

std::u16string CMainDlg::SliderToolTip() const {
  if (!m_playback || !m_playback->playing()) return {};
  const std::optional<SongTiming> timing = PlayedSongTiming();
  return ElapsedAndLengthText(m_playback->playedUs(),
                              timing ? std::optional<std::int64_t>(timing->lengthUs) : std::nullopt);
}

void CMainDlg::songStarted(const SongShown& song) { ShowModule(song); }

void CMainDlg::positionMoved(int position) { ShowPosition(position); }

void CMainDlg::ShowPosition(int position) {
  m_shownPosition = position;
  m_positionSlider.SetPos(position);
}

// The advance goes by the selection as it is now, not by the entry that
// played: the list may have changed while the song played.
void CMainDlg::songEnded() {
  const int next = m_list.GetCurSel() + 1;
  if (next >= m_list.GetCount()) return;
  m_list.SetCurSel(next);
  StartEntry(next, Start::Follow);
}

// Loading into a library that is not running would crash it; the next play
// tries again and tells the user again.
void CMainDlg::startFailed(int error) {
  ShowModule({});
  ReportSoundOutputFailure(error);
}

void CMainDlg::noSoundOutput() {
  platform::MessageBox(u"Can't open the sound output:\nNo sound device was found, so songs play without sound.");
}

// The device stopped for good in the middle of a song: the player stops as
// pause does, and says so once. The next play tries the device again.
void CMainDlg::deviceLost(int error) {
  StopAndRewind();
  ReportSoundOutputFailure(error);
}

// One line for each dry spell inside a song, with the settings that ran dry,
// so that a user who hears a gap can see why.
void CMainDlg::soundRanDry(std::uint64_t spells) {
  for (; spells > 0; --spells) {
    std::fprintf(stderr, "loomtune: the sound ran dry (buffer size %d ms, refill rate %d %%)\n",
                 static_cast<int>(BufferSettings.bufferMs), static_cast<int>(BufferSettings.refillPercent));
  }
}

void CMainDlg::ShowModule(const SongShown& song) {
  platform::TrackBar& slider = m_positionSlider;
  slider.SetRange(0, song.positions, false);
  slider.SetPageSize(sliderPageSize);
  SetDlgItemText(resource::informationText,
                 song.loaded
                     ? platform::formatText(u"Module name: %S\nNumber of samples: %d", song.name.c_str(), song.samples)
                     : std::u16string());
  ShowPosition(song.position);
}
