/*
 * Checks how the audio backend is chosen: the order built from SDL's list of backends, the test
 * for a PipeWire session, and what SDL then does with its driver hint. The session tests depend on
 * process-wide state, four environment variables and the SDL hint, which the fixture clears so
 * that no test sees another's choice. A real bound Unix socket plays the server, and the tests
 * that start SDL's audio end on the dummy backend, so they need no sound hardware.
 */
#include "platform/audio/sdl_backend_choice.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace audio_test {
namespace {

using platform::pipewireFirstOrder;
using platform::pipewireSession;

// Without pipewire in the list the result is empty, not the remaining backends: pulseaudio, alsa,
// disk and dummy give "".
TEST(PipewireFirstOrder, PutsPipewireFirstAndLeavesTheOthersInSdlsOrderWithoutDiskAndDummy) {
  const struct {
    std::vector<std::string> builtIn;
    std::string order;
  } cases[] = {
      {{"pulseaudio", "alsa", "sndio", "pipewire", "disk", "dummy"}, "pipewire,pulseaudio,alsa,sndio"},
      {{"pipewire"}, "pipewire"},
      {{"pulseaudio", "alsa", "disk", "dummy"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(pipewireFirstOrder(c.builtIn), c.order);
  }
}

// A listening socket as a running server leaves it.
class ServerSocket {
 public:
  // A constructor cannot hold a fatal gtest assertion, so the outcome of bind is kept and each
  // test asserts bound() before it relies on the socket.
  explicit ServerSocket(const std::string& path) : descriptor_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and one byte is held back, so the path stays terminated whatever
    // its length.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~ServerSocket() { ::close(descriptor_); }
  // A copy would close the same descriptor a second time.
  ServerSocket(const ServerSocket&) = delete;
  ServerSocket& operator=(const ServerSocket&) = delete;
  bool bound() const { return bound_; }

 private:
  int descriptor_;
  bool bound_ = false;
};

class SessionEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* variable : variables) unsetenv(variable);
  }
  void TearDown() override {
    for (const char* variable : variables) unsetenv(variable);
    // The hint lives in SDL, not in the environment, so unsetting the variables would leave it for
    // the next test.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  static constexpr const char* variables[] = {"PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR",
                                              "SDL_AUDIODRIVER"};
  TemporaryFolder runtime;
  TemporaryFolder other;
};

TEST_F(SessionEnvironment, APipewireSessionHasItsSocketInTheRuntimeFolderOrNamesItsServer) {
  const ServerSocket socket(runtime.hostPath("pipewire-0"));
  ASSERT_TRUE(socket.bound());
  const struct {
    const char* name;
    const char* remote;
    std::string pipewireFolder;
    std::string xdgFolder;
    bool pipewire;
  } cases[] = {
      {"socket in XDG_RUNTIME_DIR", nullptr, "", runtime.hostPath(""), true},
      {"socket in PIPEWIRE_RUNTIME_DIR", nullptr, runtime.hostPath(""), other.hostPath(""), true},
      {"PIPEWIRE_RUNTIME_DIR without the socket", nullptr, other.hostPath(""), runtime.hostPath(""), false},
      {"a file of the name that is no socket", nullptr, "", other.hostPath(""), false},
      {"PIPEWIRE_REMOTE", "pipewire-0", "", other.hostPath(""), true},
      {"no runtime folder", nullptr, "", "", false},
  };
  // An ordinary file with the socket's name: the cases that look in this folder must be false
  // although the path exists. The PIPEWIRE_REMOTE case is true all the same, since naming a server
  // is enough.
  writeFileBytes(other.path() / "pipewire-0", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case set; an empty folder or null remote below means the variable
    // stays unset.
    SetUp();
    if (c.remote) setenv("PIPEWIRE_REMOTE", c.remote, 1);
    if (!c.pipewireFolder.empty()) setenv("PIPEWIRE_RUNTIME_DIR", c.pipewireFolder.c_str(), 1);
    if (!c.xdgFolder.empty()) setenv("XDG_RUNTIME_DIR", c.xdgFolder.c_str(), 1);
    EXPECT_EQ(pipewireSession(), c.pipewire);
  }
}

TEST_F(SessionEnvironment, OnAPipewireSessionSdlTriesPipewireFirstUnlessTheUserChoseABackend) {
  const ServerSocket socket(runtime.hostPath("pipewire-0"));
  ASSERT_TRUE(socket.bound());
  setenv("XDG_RUNTIME_DIR", runtime.hostPath("").c_str(), 1);
  platform::preferTheSessionsSoundServer();
  const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  ASSERT_NE(hint, nullptr);
  // rfind from position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(std::string(hint).rfind("pipewire,", 0), 0u) << hint;

  // Without this the first call's hint would still be in force when the user's choice is tried.
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::preferTheSessionsSoundServer();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL takes the first backend of the list that starts.
TEST_F(SessionEnvironment, SdlFallsBackAlongTheList) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-backend,dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
}  // namespace audio_test
