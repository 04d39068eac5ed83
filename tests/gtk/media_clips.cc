/*
 * Makes a test clip by running gst-launch-1.0 as a child process. Pipeline builds the command's
 * text from the kind, frequency and picture, MakeClip splits that text into argv and waits for the
 * process, then reads the file it wrote into memory and deletes the file. Any failure leaves bytes
 * empty and puts the reason in why_not.
 */
#include "gtk/media_clips.h"

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tavern::testing {
namespace {

// gst-launch-1.0's description of the pipeline that writes the clip.
std::string Pipeline(ClipKind kind, int frequency, const std::string& path, ClipPicture picture,
                     int seconds) {
  // About `seconds` s of sound (buffers of 1024 samples, 0.1 s more for a
  // two-second clip) and `seconds` s of pictures at 25 a second.
  const std::string tone = "audiotestsrc num-buffers=" + std::to_string(seconds * 50) +
                           " freq=" + std::to_string(frequency) +
                           " volume=0.5 ! audio/x-raw,rate=48000,channels=1";
  // At 25 pictures a second, a two-second clip asks for 50 frames.
  const std::string pictures = "videotestsrc num-buffers=" + std::to_string(seconds * 25) +
                               " pattern=" + (picture == ClipPicture::kRed ? "red" : "ball") +
                               " ! video/x-raw,width=160,height=120,framerate=25/1";
  const std::string sink = " ! filesink location=" + path;
  switch (kind) {
    case ClipKind::kWebm:
      // WebM and MP4 name their muxer "mux" and feed it from two branches through "mux."; Ogg has
      // sound only, so the pictures string goes unused there.
      return "webmmux name=mux" + sink + " " + tone + " ! vorbisenc ! mux. " + pictures +
             " ! vp8enc deadline=1 ! mux.";
    case ClipKind::kOgg:
      return tone + " ! vorbisenc ! oggmux" + sink;
    case ClipKind::kMp4:
      return "mp4mux name=mux" + sink + " " + tone + " ! avenc_aac ! mux. " + pictures +
             " ! x264enc ! video/x-h264,profile=constrained-baseline ! mux.";
  }
  // Reached only for a value outside the enum; the empty description makes the spawn fail.
  return {};
}

const char* MediaType(ClipKind kind) {
  switch (kind) {
    case ClipKind::kWebm:
      return "video/webm";
    case ClipKind::kOgg:
      return "audio/ogg";
    case ClipKind::kMp4:
      return "video/mp4";
  }
  return "";
}

}  // namespace

Clip MakeClip(ClipKind kind, int frequency, const std::string& folder, ClipPicture picture,
              int seconds) {
  Clip clip;
  clip.media_type = MediaType(kind);
  // The name depends only on the frequency, so two clips of one frequency made at the same time in
  // one folder would write the same file.
  const std::string path = folder + "/clip-" + std::to_string(frequency);
  // The description is split on single spaces, so `folder` must hold no spaces or the path would
  // become several arguments.
  gchar** pipeline = g_strsplit(Pipeline(kind, frequency, path, picture, seconds).c_str(), " ", -1);
  std::vector<const char*> argv = {"gst-launch-1.0", "-q"};
  for (gchar** word = pipeline; *word != nullptr; ++word) argv.push_back(*word);
  argv.push_back(nullptr);
  gchar* errors = nullptr;
  int status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH,
                    nullptr, nullptr, nullptr, &errors, &status, &error)) {
    // g_spawn_sync sets error only when the process could not be started at all.
    clip.why_not = std::string("gst-launch-1.0 cannot start: ") + error->message;
    g_error_free(error);
  } else if (!g_spawn_check_wait_status(status, nullptr)) {
    // The process ran but exited badly; its standard error, when there is any, is the reason.
    clip.why_not = errors != nullptr ? errors : "gst-launch-1.0 failed";
  } else {
    std::ifstream file(path, std::ios::binary);
    clip.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  g_free(errors);
  g_strfreev(pipeline);
  std::error_code ignored;
  // Removed whatever the outcome, with errors ignored, so the folder is left as it was found.
  std::filesystem::remove(path, ignored);
  return clip;
}

}  // namespace tavern::testing
