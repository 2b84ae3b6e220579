#include "player/playback.h"

#include <mikmod.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "driver/winwave_driver.h"
#include "platform/audio/wave_output.h"
#include "platform/system/text.h"
#include "player/module_digest.h"
#include "player/module_library.h"

namespace {

// While a song's end has been mixed and the next one has not come, the device
// is kept from running dry with this many buffers of silence, topped up this
// often: a next song that comes late follows at most that much silence.
constexpr int waitingBuffers = 2;
unsigned waitingPeriod(const BufferSettingsRecord& buffer) {
  return static_cast<unsigned>(std::max(1, buffer.bufferMs / 4 / 4));
}

// The sound queued in the worst case when the top-up comes on time: four
// whole buffers less one period. The device's pull may take half of it.
std::int32_t slackMs(const BufferSettingsRecord& buffer) {
  return 4 * (buffer.bufferMs / 4) - PlaybackTimerPeriod(buffer);
}

std::u16string trimmed(const std::u16string& text) {
  const auto first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

// Before every start of the library: the device is opened with the pull it
// keeps, and not opened again for the first song.
void limitPulls(const BufferSettingsRecord& buffer) {
  if (platform::WaveOutput* output = platform::waveOutput()) {
    output->setPullLimit(static_cast<std::uint32_t>(std::max(0, slackMs(buffer) / 2)));
  }
}

}  // namespace

Playback::Playback(PlaybackObserver& window, const LibrarySettings& settings, bool repeat)
    : window_(window), startedWith_(settings) {
  const std::lock_guard<std::mutex> hold(library_);
  watchForSongEnds(repeat ? nullptr : &watched_);
  limitPulls(settings.buffer);
  running_ = StartLibrary(settings.sound);
  worker_ = platform::startWorker([this] { run(); });
}

Playback::~Playback() {
  worker_.reset();
  self_.reset();
  const std::lock_guard<std::mutex> hold(library_);
  watchForSongEnds(nullptr);
  ShutDownLibrary(state_.module);
}

void Playback::addObserver(PlaybackObserver& observer) { observers_.push_back(&observer); }

void Playback::removeObserver(PlaybackObserver& observer) { std::erase(observers_, &observer); }

// A file not cleared is not even read: the screening too stays away from what broke the helper.
ModuleBytes Playback::clearedBytes(const char* fileName, RefusalReport report) const {
  if (!clearance_) return ReadModuleFile(fileName, report);
  const ModuleClearance::Readiness readiness = clearance_->readyToPlay(fileName);
  // Read only for the screening to say why, where it can; the library gets none of it.
  if (readiness == ModuleClearance::Readiness::NoModule) ReadModuleFile(fileName, report);
  if (readiness != ModuleClearance::Readiness::Cleared) return {};
  ModuleBytes bytes = ReadModuleFile(fileName, report);
  if (!bytes.empty() && !clearance_->cleared(fileName, moduleDigest(bytes))) return {};
  return bytes;
}

void Playback::play(const char* fileName, std::u16string shownName, const LibrarySettings& settings) {
  const ModuleBytes bytes = clearedBytes(fileName, RefusalReport::Tell);
  SongShown song;
  int error = 0;
  {
    const std::lock_guard<std::mutex> hold(library_);
    startLibrary(Tail::Cut, settings);
    if (running_) {
      startSong(LoadModule(bytes), fileName, std::move(shownName));
      song = shown();
    } else {
      std::strncpy(state_.fileName, fileName, sizeof state_.fileName - 1);
      shownName_ = std::move(shownName);
      error = MikMod_errno;
    }
  }
  announce(song, error);
}

void Playback::follow(const char* fileName, std::u16string shownName, const LibrarySettings& settings) {
  const ModuleBytes bytes = clearedBytes(fileName, RefusalReport::Tell);
  SongShown song;
  int error = 0;
  {
    const std::lock_guard<std::mutex> hold(library_);
    if (!running_ || startedWith_.buffer != settings.buffer) {
      startLibrary(Tail::PlayOut, settings);
      error = running_ ? 0 : MikMod_errno;
    }
    if (running_) {
      // Loading a module stops the output, starting one stops the other, and
      // freeing the one that plays stops it: none of them may take the ended
      // song's queued tail with it.
      WinWave_HoldQueue(true);
      startedWith_.sound = settings.sound;
      setMixing(settings.sound);  // the mixer takes them up as it goes: no restart needed
      MODULE* next = LoadModule(bytes);
      if (next) Player_Start(next);
      Player_Free(state_.module);
      WinWave_HoldQueue(false);
      state_.module = nullptr;
      startSong(next, fileName, std::move(shownName));
      song = shown();
    }
  }
  announce(song, error);
}

void Playback::stopAndRewind() {
  // The user was told why a refused file does not play when it was played.
  const ModuleBytes bytes = clearedBytes(state_.fileName, RefusalReport::Quiet);
  {
    const std::lock_guard<std::mutex> hold(library_);
    setPeriod(0);
    startLibrary(Tail::Cut, startedWith_);
    if (running_) state_.module = LoadModule(bytes);
    Player_Stop();
    Player_SetPosition(0);
  }
  tell([](PlaybackObserver& observer) { observer.stopped(); });
}

void Playback::seek(int position, std::optional<std::int64_t> startUs) {
  requestSeek({.position = position, .silentUs = 0, .playedBefore = std::nullopt}, startUs);
}

void Playback::seek(const SeekTarget& target) {
  const std::int64_t silentUs = std::max<std::int64_t>(0, target.timeUs - target.startUs);
  requestSeek({.position = target.position, .silentUs = silentUs, .playedBefore = target.playedBefore},
              target.startUs + silentUs);
}

void Playback::requestSeek(const PendingSeek& pending, std::optional<std::int64_t> timeUs) {
  std::int64_t now = 0;
  {
    const std::lock_guard<std::mutex> hold(library_);
    if (!mixing_) return;
    seekTo_ = pending;
    // What is queued was mixed before the seek; the sought time is mixed behind it.
    if (timeUs) {
      songMark_ = WinWave_StreamBytes();
      songBaseUs_ = *timeUs;
    }
    now = playedUsLocked();
  }
  tell([now](PlaybackObserver& observer) { observer.seeked(now); });
}

// The library's player runs as the mixer asks for sound, a tick at a time:
// mixing into a buffer that is never written moves the song on exactly as
// far as that much sound, its notes sounding on from where they would be.
void Playback::playSilently(std::int64_t us) {
  const std::uint32_t rate = WinWave_BytesPerSecond();
  if (rate == 0 || md_driver != &WinWave_Driver) return;
  const std::uint64_t frameBytes = rate / md_mixfreq;
  std::uint64_t left =
      static_cast<std::uint64_t>(std::max<std::int64_t>(us, 0)) * rate / 1'000'000 / frameBytes * frameBytes;
  left -= std::min(left, finishTickSilently(frameBytes));
  std::vector<SBYTE> unheard(std::min<std::uint64_t>(left, 4096 * frameBytes));
  while (left > 0 && !songHasEnded(*state_.module)) {
    const auto bytes = static_cast<ULONG>(std::min<std::uint64_t>(left, unheard.size()));
    VC_WriteBytes(unheard.data(), bytes);
    left -= bytes;
  }
}

// A new position starts at the library's next tick: the rest of the tick
// under way, the old position's sound, is mixed a frame at a time and never
// heard. Returns the bytes of the new position mixed with it: the frame that
// began its first tick, or none when no tick began within a second.
std::uint64_t Playback::finishTickSilently(std::uint64_t frameBytes) {
  const MODULE& module = *state_.module;
  const UWORD tickBefore = module.vbtick;
  std::array<SBYTE, 8> frame{};
  for (unsigned mixed = 0; mixed < md_mixfreq && frameBytes <= frame.size(); ++mixed) {
    VC_WriteBytes(frame.data(), static_cast<ULONG>(frameBytes));
    if (module.vbtick != tickBefore) return frameBytes;
  }
  return 0;
}

void Playback::pause() {
  {
    const std::lock_guard<std::mutex> hold(library_);
    if (!playing_ || paused_) return;
    paused_ = true;
    WinWave_Pause(true);
  }
  tell([](PlaybackObserver& observer) { observer.pauseChanged(true); });
}

void Playback::resume() {
  {
    const std::lock_guard<std::mutex> hold(library_);
    if (!paused_) return;
    paused_ = false;
    WinWave_Pause(false);
  }
  worker_->wake();
  tell([](PlaybackObserver& observer) { observer.pauseChanged(false); });
}

bool Playback::paused() const {
  const std::lock_guard<std::mutex> hold(library_);
  return paused_;
}

// The library keeps its volume across its restarts.
void Playback::setVolume(int volume) {
  const std::lock_guard<std::mutex> hold(library_);
  md_volume = static_cast<UBYTE>(std::clamp(volume, 0, 128));
}

int Playback::volume() const {
  const std::lock_guard<std::mutex> hold(library_);
  return md_volume;
}

std::int64_t Playback::playedUs() const {
  const std::lock_guard<std::mutex> hold(library_);
  return playedUsLocked();
}

std::int64_t Playback::playedUsLocked() const {
  if (!playing_) return 0;
  const std::uint32_t rate = WinWave_BytesPerSecond();
  const std::uint64_t played = WinWave_PlayedBytes();
  if (rate == 0 || played <= songMark_) return songBaseUs_;
  return songBaseUs_ + static_cast<std::int64_t>((played - songMark_) * 1000000 / rate);
}

PlaybackSummary Playback::summary() const {
  PlaybackSummary summary;
  const std::lock_guard<std::mutex> hold(library_);
  summary.playing = playing_;
  summary.paused = playing_ && paused_;
  summary.fileName = state_.fileName;
  if (state_.module && state_.module->songname) {
    summary.title = trimmed(platform::decodeWindows1252(state_.module->songname));
  }
  if (summary.title.empty() && !summary.fileName.empty()) summary.title = shownName_;
  return summary;
}

std::set<std::string> Playback::moduleFileExtensions() const { return ModuleFileExtensions(); }

std::u16string Playback::moduleFilePatterns() const { return ModuleFilePatterns(); }

// A new start: whatever was told of the one before is no longer news.
void Playback::startLibrary(Tail tail, const LibrarySettings& settings) {
  ++song_;
  mixing_ = false;
  playing_ = false;
  seekTo_.reset();
  // A held device would never play out a tail, nor is a new start held.
  if (std::exchange(paused_, false)) WinWave_Pause(false);
  limitPulls(settings.buffer);
  WinWave_HoldQueue(tail == Tail::PlayOut);
  running_ = RestartLibrary(state_.module, settings);
  WinWave_HoldQueue(false);
  startedWith_ = settings;
  if (!running_) setPeriod(0);
}

void Playback::startSong(MODULE* module, const char* fileName, std::u16string shownName) {
  ++song_;
  std::strncpy(state_.fileName, fileName, sizeof state_.fileName - 1);
  shownName_ = std::move(shownName);
  state_.module = module;
  playing_ = module != nullptr;
  Player_Start(module);
  state_.run.start(module);
  WinWave_FollowSong(module);
  mixing_ = true;
  endPublished_ = false;
  lastPosition_ = -1;
  seekTo_.reset();
  songMark_ = WinWave_StreamBytes();
  songBaseUs_ = 0;
  setPeriod(static_cast<unsigned>(PlaybackTimerPeriod(startedWith_.buffer)));
}

SongShown Playback::shown() const {
  const MODULE* module = state_.module;
  if (!module) return {};
  return {.loaded = true,
          .name = module->songname ? module->songname : "",
          .positions = module->numpos,
          .samples = module->numsmp,
          .position = module->sngpos};
}

// Mixing starts at once; with no module, the mixing finds the song ended and
// the window moves on from its message loop.
void Playback::announce(const SongShown& song, int error) {
  if (!running_) {
    tell([](PlaybackObserver& observer) { observer.stopped(); });
    tell([error](PlaybackObserver& observer) { observer.startFailed(error); });
    return;
  }
  worker_->wake();
  tell([&song](PlaybackObserver& observer) { observer.songStarted(song); });
  const bool silent = md_driver != &WinWave_Driver;
  if (silent && !std::exchange(silenceTold_, true)) tell([](PlaybackObserver& observer) { observer.noSoundOutput(); });
  if (!silent) silenceTold_ = false;
}

// Under library_, so that the playback thread's own change of the period
// never comes after it for a song it no longer plays.
void Playback::setPeriod(unsigned periodMs) {
  period_ = periodMs;
  worker_->setPeriod(periodMs);
}

Playback::News Playback::mixPeriod() {
  News news{.song = song_, .position = std::nullopt};
  MODULE* module = state_.module;
  const bool waiting = endPublished_;
  if (module != nullptr && !songHasEnded(*module)) {
    if (seekTo_) {
      Player_SetPosition(static_cast<UWORD>(seekTo_->position));
      if (seekTo_->playedBefore) {
        state_.run.moveAfter(*seekTo_->playedBefore);
      } else {
        state_.run.moveTo(seekTo_->position);
      }
      playSilently(seekTo_->silentUs);
      seekTo_.reset();
    }
    MikMod_Update();
  } else {
    WinWave_PadWithSilence(waitingBuffers);
  }
  if (module != nullptr && module->sngpos != lastPosition_) news.position = lastPosition_ = module->sngpos;
  if (!endPublished_ && (module == nullptr || songHasEnded(*module))) {
    news.ended = endPublished_ = true;
    worker_->setPeriod(waitingPeriod(startedWith_.buffer));
  }
  news.fault = WinWave_DeviceFault();
  // Once the song's end has been mixed and nothing follows yet, the device
  // only runs dry after the song's last sound: no dry spell inside a song.
  const std::uint64_t drySpells = WinWave_NewUnderruns();
  news.drySpells = waiting ? 0 : drySpells;
  return news;
}

void Playback::run() {
  News news;
  {
    const std::lock_guard<std::mutex> hold(library_);
    if (!running_ || !mixing_ || paused_) return;
    news = mixPeriod();
  }
  if (news.position || news.ended || news.fault != 0 || news.drySpells != 0) publish(news);
}

// One wake-up of the window thread carries whatever gathered meanwhile, so a
// window thread held for long finds one piece of news, not a queue of them.
void Playback::publish(const News& news) {
  {
    const std::lock_guard<std::mutex> hold(newsLock_);
    if (news_.song != news.song) news_ = News{.song = news.song, .position = std::nullopt};
    if (news.position) news_.position = news.position;
    news_.ended = news_.ended || news.ended;
    if (news.fault != 0) news_.fault = news.fault;
    news_.drySpells += news.drySpells;
    if (std::exchange(newsPosted_, true)) return;
  }
  platform::postToWindowThread([self = std::weak_ptr<Playback*>(self_)] {
    if (const auto owner = self.lock()) (*owner)->deliver();
  });
}

void Playback::deliver() {
  News news;
  {
    const std::lock_guard<std::mutex> hold(newsLock_);
    news = std::exchange(news_, News{});
    newsPosted_ = false;
  }
  if (news.song != song_) return;
  if (news.fault != 0) {
    tell([&news](PlaybackObserver& observer) { observer.deviceLost(news.fault); });
    return;
  }
  if (news.drySpells != 0) tell([&news](PlaybackObserver& observer) { observer.soundRanDry(news.drySpells); });
  if (news.position) tell([&news](PlaybackObserver& observer) { observer.positionMoved(*news.position); });
  if (news.ended) {
    playing_ = false;
    tell([](PlaybackObserver& observer) { observer.songEnded(); });
  }
}
