// The corpus's own modules of each format as the program loads them: each is
// read by the loader of its format, plays, passes the screening, and has its
// boundaries and fields inside it, so that the damaged copies made from it
// reach that loader's structures.
#include "support/format_writers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mikmod.h>

#include <string>

#include "player/module_screening.h"
#include "support/started_library.h"

namespace test_support {
namespace {

using ::testing::HasSubstr;

class FormatWriters : public test_support::StartedLibrary {};

TEST_F(FormatWriters, WriteModulesThatTheirFormatsLoaderPlays) {
  for (const std::string& name : laidOutSeedNames()) {
    SCOPED_TRACE(name);
    const LaidOutModule module = laidOutModule(name);
    for (const std::size_t boundary : module.boundaries) EXPECT_LT(boundary, module.bytes.size());
    for (const HeaderField& field : module.fields) EXPECT_LE(field.offset + field.width, module.bytes.size());
    EXPECT_FALSE(module.boundaries.empty());
    if (module.loader.empty()) continue;
    EXPECT_EQ(moduleRefusal(module.bytes), "");
    MODULE* loaded = LoadModule(ModuleBytes(module.bytes.begin(), module.bytes.end()));
    ASSERT_NE(loaded, nullptr) << MikMod_strerror(MikMod_errno);
    EXPECT_THAT(loaded->modtype, HasSubstr(module.loader));
    EXPECT_EQ(loaded->numpos, 2);
    EXPECT_GE(loaded->numsmp, 1);
    Player_Start(loaded);
    output.completeAll();
    MikMod_Update();
    EXPECT_TRUE(Player_Active());
    Player_Stop();
    Player_Free(loaded);
  }
}

}  // namespace
}  // namespace test_support
