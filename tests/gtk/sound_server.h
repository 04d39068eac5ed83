#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavern::testing {

// A PulseAudio server of the test's own for as long as the object lives,
// listening where a member's listens ($XDG_RUNTIME_DIR/pulse/native), with
// one sink, "tavern", that plays into nothing, and a recording of what
// reaches that sink. Start it before the program: the engine's sandbox
// lets a page process reach the socket only if it was there when the
// process started.
class SoundServer {
 public:
  static constexpr int kRate = 48000;

  // Starts the server and the recording; returns once both run, or with
  // why_not() saying what failed.
  SoundServer();
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool running() const { return why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }

  // What reached the sink so far: mono, 16-bit, kRate samples a second.
  std::vector<std::int16_t> Recording() const;

 private:
  bool StartServer();
  bool StartRecording();

  std::string folder_;  // the server's: $XDG_RUNTIME_DIR/pulse
  std::string recording_path_;
  std::string log_path_;
  GSubprocess* server_ = nullptr;
  GSubprocess* recorder_ = nullptr;
  std::string why_not_;
};

}  // namespace tavern::testing
