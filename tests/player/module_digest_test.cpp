// The digest that names the bytes the measuring helper read, against the
// published SHA-256 test vectors and around the padding's block boundary.
#include "player/module_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Vector {
  const char* name;
  std::string message;
  const char* digest;
};

void PrintTo(const Vector& vector, std::ostream* out) { *out << vector.name; }

class ModuleDigest : public ::testing::TestWithParam<Vector> {};

TEST_P(ModuleDigest, IsTheSha256OfTheBytes) { EXPECT_EQ(moduleDigest(GetParam().message), GetParam().digest); }

INSTANTIATE_TEST_SUITE_P(
    Vectors, ModuleDigest,
    ::testing::Values(Vector{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                      Vector{"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
                      // 56 bytes: the length no longer fits the block, and the padding takes a second one.
                      Vector{"two_blocks_of_padding", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                             "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
                      Vector{"one_block_of_padding", std::string(55, 'a'),
                             "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
                      Vector{"a_whole_block", std::string(64, 'a'),
                             "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
                      Vector{"a_block_and_one_of_padding", std::string(119, 'a'),
                             "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
                      Vector{"a_million_a", std::string(1'000'000, 'a'),
                             "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
                      Vector{"bytes_above_127", std::string("\xff\x80\x00\x01", 4),
                             "535afb944f30361a11dd2dd2570cc65f428665bec07b56d82ac73c1bba6935cb"}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

}  // namespace
