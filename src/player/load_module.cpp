#include "player/load_module.h"

namespace {

constexpr int channelLimit = 64;
constexpr BOOL curious = 0;

}  // namespace

MODULE* LoadModule(const char* fileName) { return Player_Load(fileName, channelLimit, curious); }
