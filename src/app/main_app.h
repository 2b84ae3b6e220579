#pragma once

class CMainDlg;
class KeptStateStore;
class ModuleClearance;
class PlaybackObserver;
class PlayListEntryObserver;
class SongTimings;

// The application object: runs the main window, and the program ends with it.
class CMainApp {
 public:
  CMainApp() = default;
  CMainApp(const CMainApp&) = delete;
  CMainApp& operator=(const CMainApp&) = delete;

  // Runs the main window modally; false, so no message loop of the application's own follows.
  bool InitInstance();

  CMainDlg* m_pMainWnd = nullptr;                    // the main window while it runs
  PlaybackObserver* m_mediaControls = nullptr;       // not owned; follows the main window's playback when set
  SongTimings* m_songTimings = nullptr;              // not owned; the main window's measured songs when set
  ModuleClearance* m_clearance = nullptr;            // not owned; the files the main window may play, when set
  PlayListEntryObserver* m_entryObserver = nullptr;  // not owned; told of the main window's new entries when set
  KeptStateStore* m_keptState = nullptr;             // not owned; where the main window keeps its list and settings
};
