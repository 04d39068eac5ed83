#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavern::testing {

// A stretch of a recording where something is heard, in samples.
struct Sound {
  std::size_t start = 0;
  std::size_t length = 0;
};

// The first stretch from sample `from` on that stays loud for at least
// `min_length` samples; none when the recording is silent there (silence
// being under 1/30 of full scale, well above a quiet sink's noise).
std::optional<Sound> FindSound(const std::vector<std::int16_t>& samples, std::size_t from,
                               std::size_t min_length);

// The frequency in Hz of the tone heard in `sound`, from the number of times
// the wave crosses zero, at `rate` samples a second.
double ToneFrequency(const std::vector<std::int16_t>& samples, Sound sound, int rate);

}  // namespace tavern::testing
