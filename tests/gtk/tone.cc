#include "gtk/tone.h"

#include <algorithm>
#include <cstdlib>

namespace tavern::testing {
namespace {

constexpr int kLoud = 32768 / 30;
// Loudness is judged over windows this long: 10 ms at 48 kHz, longer than
// a period of any tone the tests play.
constexpr std::size_t kWindow = 480;

bool LoudWindow(const std::vector<std::int16_t>& samples, std::size_t start) {
  const auto end = samples.begin() + static_cast<std::ptrdiff_t>(start + kWindow);
  return std::any_of(samples.begin() + static_cast<std::ptrdiff_t>(start), end,
                     [](std::int16_t sample) { return std::abs(sample) > kLoud; });
}

}  // namespace

std::optional<Sound> FindSound(const std::vector<std::int16_t>& samples, std::size_t from,
                               std::size_t min_length) {
  std::optional<std::size_t> start;
  for (std::size_t at = from; at + kWindow <= samples.size(); at += kWindow) {
    if (!LoudWindow(samples, at)) {
      start.reset();
      continue;
    }
    if (!start) start = at;
    if (at + kWindow - *start >= min_length) return Sound{*start, at + kWindow - *start};
  }
  return std::nullopt;
}

double ToneFrequency(const std::vector<std::int16_t>& samples, Sound sound, int rate) {
  // The first and last windows may hold the sound's fade in and out.
  const std::size_t begin = sound.start + kWindow;
  const std::size_t end = sound.start + sound.length - kWindow;
  if (end <= begin + 1) return 0;
  int crossings = 0;
  for (std::size_t k = begin + 1; k < end; ++k) {
    if ((samples[k - 1] < 0) != (samples[k] < 0)) ++crossings;
  }
  const double seconds = static_cast<double>(end - begin) / rate;
  return crossings / 2.0 / seconds;
}

}  // namespace tavern::testing
