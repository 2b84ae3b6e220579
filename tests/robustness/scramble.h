#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace robustness {

// A small pseudo-random sequence (SplitMix64). It gives the same numbers with
// every compiler and standard library, so an input that fails is made again
// from its seed alone.
class Scramble {
 public:
  explicit Scramble(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // 0 to bound - 1; 0 when bound is 0.
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(next() % bound); }

  std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 56); }

 private:
  std::uint64_t state_;
};

// A seed of its own for each named corpus (FNV-1a of the name), so adding a
// corpus changes none of the others.
inline std::uint64_t seedFor(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return hash;
}

}  // namespace robustness
