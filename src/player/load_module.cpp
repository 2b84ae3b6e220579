#include "player/load_module.h"

#include <sys/stat.h>

#include "player/empty_envelopes.h"

namespace {

constexpr int channelLimit = 64;
constexpr BOOL curious = 0;

// The library opens what it is given and waits there: a FIFO with no writer
// would hold the window thread for good. Only a regular file (or a link to
// one) can hold a module.
bool isRegularFile(const char* fileName) {
  struct stat status;
  return ::stat(fileName, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

MODULE* LoadModule(const char* fileName) {
  if (!isRegularFile(fileName)) return nullptr;
  MODULE* module = Player_Load(fileName, channelLimit, curious);
  if (module) FillEmptyEnvelopes(*module);
  return module;
}
