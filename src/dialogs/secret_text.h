// The about text and the key word are kept lowered by a fixed offset, so neither can be read off
// the program file or the window's memory; they are raised only while they are compared or shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace secret {

constexpr std::uint8_t kOffset = 0x2B;

inline void Raise(std::uint8_t* run, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) run[i] = std::uint8_t(run[i] + kOffset);
}
inline void Lower(std::uint8_t* run, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) run[i] = std::uint8_t(run[i] - kOffset);
}

// A text lowered at compile time, padded with zeros to N bytes; the plain text is not emitted.
template <std::size_t N, std::size_t M>
consteval std::array<std::uint8_t, N> Lowered(const char (&plain)[M]) {
  static_assert(M <= N, "the text and its zero must fit");
  std::array<std::uint8_t, N> stored{};
  for (std::size_t i = 0; i < N; ++i) {
    stored[i] = std::uint8_t((i < M ? std::uint8_t(plain[i]) : 0) - kOffset);
  }
  return stored;
}

}  // namespace secret
