// Small helpers shared by the tests, the fuzz replays and the benchmarks: deterministic numbers and the
// splitting of NUL-separated text. Header only, with no dependence on the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace numerics_test {

// splitmix64, the same numbers on every target and compiler: SplitMix64Of(x) is the number for the state
// x; SplitMix64Next(state) returns the number for state and advances it by the generator's step.
constexpr uint64_t kSplitMix64Step = 0x9E3779B97F4A7C15ull;
constexpr uint64_t SplitMix64Of(uint64_t x) {
  uint64_t z = x + kSplitMix64Step;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline uint64_t SplitMix64Next(uint64_t &state) {
  const uint64_t z = SplitMix64Of(state);
  state += kSplitMix64Step;
  return z;
}

// The NUL-terminated parts of text (a part not ended by a NUL is dropped).
inline std::vector<std::string> SplitAtNul(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  return parts;
}

}  // namespace numerics_test
