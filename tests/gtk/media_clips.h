#pragma once

#include <string>

namespace tavern::testing {

// The kinds of clip a member's pages play.
enum class ClipKind {
  kWebm,  // VP8 video and Vorbis sound
  kOgg,   // Vorbis sound alone
  kMp4,   // H.264 video and AAC sound
};

// A clip made with GStreamer's command line: `frequency` Hz for about two
// seconds, with moving test pictures where the kind has a picture.
struct Clip {
  std::string bytes;       // empty when it could not be made
  std::string why_not;     // then, what the encoder said
  std::string media_type;  // as served
};

// Makes the clip in `folder` (which it leaves as it found it).
Clip MakeClip(ClipKind kind, int frequency, const std::string& folder);

}  // namespace tavern::testing
