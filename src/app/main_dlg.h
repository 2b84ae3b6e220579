#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/handed_files.h"
#include "player/module_clearance.h"
#include "player/playback.h"
#include "player/playback_observer.h"
#include "player/song_timing.h"
#include "playlist/play_list_entry_observer.h"

enum class PlayListEnd;
enum class StripCell : int;
class KeptStateStore;
namespace platform {
class File;
}

// The main window: the play list, the information text, the position slider
// and the two picture strips whose cells are the program's buttons.
class CMainDlg : public platform::Dialog, private PlaybackObserver, private ClearanceObserver {
 public:
  static constexpr int playListCapacity = 50;

  explicit CMainDlg(platform::Dialog* parent);
  ~CMainDlg() override;

  int CellAt(platform::Point point) const;  // -1 when on neither strip
  // Runs the command of a strip cell, as a press and release on it do.
  void RunCellCommand(int cell);
  // False when the cell's command would do nothing now, or it has none.
  bool CanRunCell(int cell) const;

  // Playback.
  void InitPlayer();
  void PlaySelected();
  void StopAndRewind();
  void PlayPrevious();
  void PlayNext();
  // The playing song to the position whose start is nearest at or before the
  // time, in microseconds; false, and nothing changes, without a song or a
  // known timing of it.
  bool SeekToTime(std::int64_t us);
  // The timing of the song played last, once known.
  std::optional<SongTiming> PlayedSongTiming() const;

  // Play list editing.
  void AddFile();
  void RemoveSelected();
  void MoveUp();
  void MoveDown();
  // Appends an entry for the path: its display name to the list box, the path
  // to m_paths. The new index; LB_ERR when the list box refuses the name or
  // the list is full.
  int AppendEntry(const std::u16string& path);

  // Play list files.
  void LoadPlayList();
  void SavePlayList();
  // Appends the entries of a play list file, as many as the list has room
  // for. Nothing, after the message, when the file cannot be opened or read.
  std::optional<PlayListEnd> AppendPlayListFile(const std::u16string& path);

  // Files handed in from outside the program's dialogs (the command line,
  // another start of the program, a drop on the list), appended in their
  // order: a play list file's entries, a folder's module files by name, any
  // other file as one entry. Missing files, unusable names and what no longer
  // fits are told in one message each. When nothing plays, the first entry
  // appended becomes the selection, and the answer is true; while a song
  // plays the selection stays, so the list goes on to the new entries in turn.
  bool AppendFiles(const platform::HandedFiles& files);
  // AppendFiles, which plays the first entry appended when it was selected
  // before it tells anything.
  void OpenFiles(const platform::HandedFiles& files);

  // Settings.
  void OpenOptions();
  // While the options dialog or its About box is open no song may start:
  // starts asked from outside the window wait until it closes.
  bool StartsHeld() const { return m_optionsOpen; }

  // The list and settings kept across runs, when the user asks for it (kept_state.h).
  void RestoreKeptState();
  void KeepListAndSettings();  // nothing unless keeping is on
  void SetKeeping(bool keep);
  // What keeps the list and settings from being written, told the first time
  // of a run only: on standard error, and in a message in the window.
  void TellKeepingFault(const std::u16string& text);

  // Puts the song's positions on the position slider and its name and sample
  // count in the information text; with no song, the slider goes to 0 and
  // the text is emptied.
  void ShowModule(const SongShown& song);

  platform::Rect m_transportRect;
  platform::Rect m_playListRect;
  platform::StaticText m_transportStrip;
  platform::StaticText m_playListStrip;
  platform::ListBox m_list;
  platform::TrackBar m_positionSlider;
  platform::Icon m_hIcon;
  int m_pressedCell;
  std::array<std::u16string, playListCapacity> m_paths;
  std::unique_ptr<Playback> m_playback;              // from InitPlayer on
  PlaybackObserver* m_mediaControls = nullptr;       // not owned; follows playback beside the window when set
  SongTimings* m_songTimings = nullptr;              // not owned; the list's measured songs when set
  ModuleClearance* m_clearance = nullptr;            // not owned; when set, only the files it clears play
  PlayListEntryObserver* m_entryObserver = nullptr;  // not owned; told of every entry added when set
  KeptStateStore* m_keptState = nullptr;             // not owned; where the list and settings are kept when set
  bool m_keepingFaultTold = false;

 protected:
  void DoDataExchange(platform::DataExchange& exchange) override;
  bool OnInitDialog() override;
  void OnLButtonDown(unsigned flags, platform::Point point) override;
  void OnLButtonUp(unsigned flags, platform::Point point) override;
  void OnDropFiles(int controlId, const platform::HandedFiles& files) override;  // never starts playback
  void OnHScroll(unsigned code, unsigned position, platform::TrackBar* bar) override;
  std::u16string OnGetEntryTip(int controlId, int index) override;
  void OnAccelerator(int command) override;                 // a strip cell's key: its command
  void OnCellPressed(int controlId, int command) override;  // a strip cell pressed by assistive technology
  bool OnCellUsable(int controlId, int command) override;
  // The window ends: what is kept is saved while the list still shows.
  void OnOK() override;
  void OnCancel() override;
  void OnContextMenu(platform::Point client) override;  // the strips' commands, the sound settings and keeping

 private:
  enum class Start { Play, Follow };
  // A start that waits for its file to be read by the measuring helper.
  struct AwaitedStart {
    int entry;
    std::string fileName;
    Start how;
  };

  // Plays the entry, or follows the song that ended with it, once the
  // clearance has read its file.
  void StartEntry(int entry, Start how);
  void clearanceDecided(const std::string& fileName) override;
  void fileBrokeReader(const std::string& fileName) override;
  std::optional<AwaitedStart> m_awaitedStart;

  void SetCellKeys();
  platform::Rect CellArea(StripCell cell) const;  // once the strips' rectangles are taken
  void DescribeControls();
  // The popup menu's sound settings and keeping, and what picking one of them does.
  std::vector<platform::MenuItem> SoundMenuItems() const;
  void PickSoundMenuItem(int id);

  bool m_optionsOpen = false;
  int m_shownPosition = 0;  // where the program put the slider's thumb last, or the user's last seek

  // Puts the thumb on the song position.
  void ShowPosition(int position);
  // What AppendFiles did, before it tells anything.
  struct Appended {
    bool selected = false;  // the first entry appended became the selection
    std::vector<std::u16string> messages;
  };
  Appended AppendFilesUntold(const platform::HandedFiles& files);
  // Tells the user of a play list file that cannot be opened.
  bool OpenPlayListFile(platform::File& file, const std::u16string& path);
  // The entries of the open file, as AppendPlayListFile appends them; closes it.
  std::optional<PlayListEnd> AppendPlayListEntries(platform::File& file);
  std::u16string SliderToolTip() const;

  // What the playback owner tells.
  void songStarted(const SongShown& song) override;
  void positionMoved(int position) override;
  void songEnded() override;
  void startFailed(int error) override;
  void noSoundOutput() override;
  void deviceLost(int error) override;
  void soundRanDry(std::uint64_t spells) override;
};
