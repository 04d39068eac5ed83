#pragma once

#include <string>

namespace tavern::testing {

// The kinds of clip a member's pages play.
enum class ClipKind {
  kWebm,  // VP8 video and Vorbis sound
  kOgg,   // Vorbis sound alone
  kMp4,   // H.264 video and AAC sound
};

// What a clip's picture shows.
enum class ClipPicture {
  kBall,  // a white ball moving over black
  kRed,   // red all over, in every frame
};

// A clip made with GStreamer's command line: `frequency` Hz for about
// `seconds`, with `picture` where the kind has a picture.
struct Clip {
  std::string bytes;       // empty when it could not be made
  std::string why_not;     // then, what the encoder said
  std::string media_type;  // as served
};

// Makes the clip in `folder` (which it leaves as it found it).
Clip MakeClip(ClipKind kind, int frequency, const std::string& folder,
              ClipPicture picture = ClipPicture::kBall, int seconds = 2);

}  // namespace tavern::testing
