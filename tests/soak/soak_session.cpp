#include "soak/soak_session.h"

#include <mikmod.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/program_resources.h"
#include "player/player_state.h"
#include "settings/buffer_settings.h"
#include "settings/playback_settings.h"
#include "support/headless_main_window.h"
#include "support/library_shutdown.h"

namespace soak {

using platform::ShownDialog;
using platform::ShownKind;

int settingFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

int limitMs(double ahead) { return static_cast<int>(ahead * 2000) + 10000; }

SoakSession::SoakSession(SoundDevice device, PlaybackThread thread)
    : windows(programResources(), thread == PlaybackThread::Gated),
      audio(device == SoundDevice::Paced ? static_cast<platform::WaveOutputFront&>(paced) : sdl) {
  // SDL reads these when it starts, at the main window's first device count.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
  platform::installWindowSystem(&windows);
  platform::installWaveOutput(&watched);
  // The soak's songs loop; they play for as long as the soak lasts, as with --repeat.
  PlaybackSettings.repeat = true;
}

SoakSession::~SoakSession() {
  test_support::shutDownLibrary();
  BufferSettings.bufferMs = defaultBufferMs;
  BufferSettings.refillPercent = defaultRefillPercent;
  sdl.shutdown();
  if (paced.isOpen()) {
    paced.reset(paced.handle());
    paced.close(paced.handle());
  }
  platform::installWaveOutput(nullptr);
  platform::installWindowSystem(nullptr);
  PlaybackSettings.repeat = false;
}

std::uintmax_t SoakSession::written() const {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(audioFile, error);
  return error ? 0 : size;
}

double SoakSession::soundSeconds() const { return static_cast<double>(written()) / bytesPerSecond; }

bool SoakSession::waitForSound(double seconds) {
  return waitUntil([&] { return soundSeconds() >= seconds; }, limitMs(seconds - soundSeconds()));
}

bool SoakSession::waitUntil(const std::function<bool()>& done, int limitMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  const QDeadlineTimer deadline(limitMs);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || deadline.hasExpired()) loop.quit();
  });
  check.start(20);
  loop.exec();
  return done();
}

bool SoakSession::holdsSound(std::uintmax_t from, std::uintmax_t to) const {
  std::ifstream stream(audioFile, std::ios::binary);
  stream.seekg(static_cast<std::streamoff>(from & ~std::uintmax_t{1}));
  std::vector<char> bytes(static_cast<std::size_t>(to > from ? to - from : 0));
  stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto read = static_cast<std::size_t>(stream.gcount());
  for (std::size_t i = 0; i + 1 < read; i += 2) {
    const auto sample =
        static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (sample > 2000 || sample < -2000) return true;
  }
  return false;
}

void SoakSession::tapCell(CMainDlg& dialog, QDialog& window, StripCell cell) {
  const platform::Point point = test_support::cellCentre(dialog, cell);
  const QPoint client(point.x, point.y);
  QWidget* target = window.childAt(client);
  if (target == nullptr) target = &window;
  const QPoint local = target->mapFrom(&window, client);
  QTest::mousePress(target, Qt::LeftButton, {}, local);
  QTest::mouseRelease(target, Qt::LeftButton, {}, local);
}

void SoakSession::answerNextFileDialogWith(const std::filesystem::path& path) {
  windows.onNextShown([this, path](const ShownDialog& shown) {
    ASSERT_EQ(shown.kind, ShownKind::FileDialog);
    ++fileDialogsShown;
    auto& dialog = static_cast<QFileDialog&>(shown.dialog);
    dialog.selectFile(QString::fromStdString(path.string()));
    static_cast<QDialog&>(dialog).accept();  // as the Open button does
  });
}

void SoakSession::holdNextFileDialogOpen(double until, const std::filesystem::path& shownFolder) {
  dialogHeldToTheEnd = false;
  windows.onNextShown([this, until, shownFolder](const ShownDialog& shown) {
    ASSERT_EQ(shown.kind, ShownKind::FileDialog);
    ++fileDialogsShown;
    if (!shownFolder.empty())
      static_cast<QFileDialog&>(shown.dialog).setDirectory(QString::fromStdString(shownFolder.string()));
    dialogOpenedAt = written();
    QDialog* dialog = &shown.dialog;
    auto* poll = new QTimer(dialog);
    const QDeadlineTimer deadline(limitMs(until - soundSeconds()));
    QObject::connect(poll, &QTimer::timeout, dialog, [this, dialog, until, deadline] {
      if (soundSeconds() < until && !deadline.hasExpired()) return;
      dialogHeldToTheEnd = soundSeconds() >= until;
      dialogClosedAt = written();
      dialog->reject();
    });
    poll->start(50);
  });
}

void SoakSession::addAndPlay(CMainDlg& dialog, QDialog& window, const std::filesystem::path& module, int bufferMs,
                             int refillPercent) {
  answerNextFileDialogWith(module);
  tapCell(dialog, window, StripCell::Plus);
  ASSERT_EQ(dialog.m_list.GetCount(), 1) << "the add dialog did not add " << module;
  BufferSettings.bufferMs = bufferMs;
  BufferSettings.refillPercent = refillPercent;
  tapCell(dialog, window, StripCell::Play);
  ASSERT_TRUE(Player_Active()) << "play did not start " << module;
}

void SoakSession::withMainWindow(const std::function<void(CMainDlg&, QDialog&)>& body) {
  CMainDlg dialog(nullptr);
  bool ran = false;
  windows.onNextShown([&](const ShownDialog& shown) {
    ran = true;
    body(dialog, shown.dialog);
    if (shown.dialog.isVisible()) dialog.EndDialog(platform::IDOK);
  });
  dialog.DoModal();
  EXPECT_TRUE(ran) << "the main window was not shown";
}

}  // namespace soak
