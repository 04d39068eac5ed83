// A page's sound reaches the member's sound server, from page processes in
// the engine's sandbox, once the member has clicked: the test runs a
// PulseAudio server of its own with a sink that plays into nothing, records
// what reaches it and finds the tone the page played. Clips are made at
// test time with GStreamer's command line.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "gtk/media_clips.h"
#include "gtk/page_process_of.h"
#include "gtk/proc_stat.h"
#include "gtk/program_fixture.h"
#include "gtk/sound_server.h"
#include "gtk/tone.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTone = SoundServer::kRate * 3 / 10;  // 0.3 s: a tone is heard
constexpr std::size_t kBlip = SoundServer::kRate / 20;      // 50 ms: any sound at all

// A page that tells how it is doing in its title (reading it runs no script
// in the page, which would count as the member's gesture), under a button
// that covers it: a click anywhere on the page runs `on_click`.
std::string ClickToPlayPage(const std::string& body, const std::string& script,
                            const std::string& on_click) {
  return Page("", body +
                      "<button id='go' style='position:fixed;left:0;top:0;width:100%;"
                      "height:100%;opacity:0.5'>play</button><script>"
                      "function say(word) { document.title += ' ' + word; }\n" +
                      script + "\ndocument.getElementById('go').onclick = () => { " + on_click +
                      " };</script>");
}

// The media element of a clip at /clip, playing from the click.
std::string PlayClipOnClick(const char* element) {
  return std::string("const clip = document.createElement('") + element +
         "'); clip.src = '/clip'; document.body.append(clip);"
         " clip.play().then(() => say('playing'), (e) => say('refused-' + e.name));";
}

// Web Audio's oscillator at `frequency`, from the click.
std::string ToneOnClick(int frequency) {
  return "const context = new AudioContext(); const wave = context.createOscillator();"
         " const gain = context.createGain(); gain.gain.value = 0.5; wave.frequency.value = " +
         std::to_string(frequency) +
         "; wave.connect(gain).connect(context.destination); wave.start();"
         " say('context-' + context.state);";
}

bool PulseAudioInstalled() {
  gchar* path = g_find_program_in_path("pulseaudio");
  const bool found = path != nullptr;
  g_free(path);
  return found;
}

// Whether something is mounted at `path` in process `pid`'s view of the files.
bool MountedIn(int pid, const std::string& path) {
  std::ifstream mounts("/proc/" + std::to_string(pid) + "/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    if (line.find(" " + path + " ") != std::string::npos) return true;
  }
  return false;
}

// The page views that the engine may hand a gamepad's input to, in the
// order it looks at them: it gives the input to the first view, depth first
// through the focused window's containers, that is marked visible together
// with its parents.
void CollectVisibleViews(GtkWidget* widget, std::vector<WebKitWebView*>& views) {
  if (!GTK_IS_CONTAINER(widget)) return;
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    if (gtk_widget_is_visible(widget)) views.push_back(WEBKIT_WEB_VIEW(widget));
    return;
  }
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child != nullptr; child = child->next) {
    CollectVisibleViews(GTK_WIDGET(child->data), views);
  }
  g_list_free(children);
}

class MediaTest : public ProgramOnGtk {
 protected:
  // Serves a clip of `kind` at /clip; empty, or why it cannot be made.
  std::string ServeClip(ClipKind kind, int frequency) {
    Clip clip = MakeClip(kind, frequency, run_directory());
    if (clip.bytes.empty()) return clip.why_not;
    server_.AddPage("/clip", clip.media_type, clip.bytes);
    return {};
  }

  void StartOn(const std::string& page) {
    server_.AddPage("/media", "text/html", page);
    WriteHomePage(server_.Url("/media"));
    ASSERT_TRUE(Start());
  }

  std::string Title() {
    const char* title = webkit_web_view_get_title(ViewOfTab(1));
    return title != nullptr ? title : "";
  }
  // Whether the page has said `word` (the title is read with its spaces
  // collapsed and trimmed).
  bool Said(const std::string& word) {
    return (" " + Title() + " ").find(" " + word + " ") != std::string::npos;
  }
  // Waits until the page says `word`.
  bool PageSays(const std::string& word) {
    return WaitFor([&] { return Said(word); });
  }

  // Clicks the page, as the member does.
  void ClickThePage() { Click(GTK_WIDGET(ViewOfTab(1))); }

  // Waits for a tone heard at least `length` samples long after sample
  // `from` of the recording; its frequency, or 0 when none came.
  double HeardTone(const SoundServer& sound, std::size_t from, std::size_t length = kTone) {
    std::optional<Sound> heard;
    WaitFor([&] {
      heard = FindSound(sound.Recording(), from, length);
      return heard.has_value();
    });
    return heard ? ToneFrequency(sound.Recording(), *heard, SoundServer::kRate) : 0;
  }

  // Waits until what was played before now has reached the recording (the
  // server's and the recorder's latency are far shorter).
  static void LetTheRecordingCatchUp(const SoundServer& sound) {
    const std::size_t now = sound.Recording().size();
    ASSERT_TRUE(WaitFor([&] { return sound.Recording().size() >= now + SoundServer::kRate / 4; }));
  }
};

// What a page plays after a click, and the tone in it.
struct SoundCase {
  const char* name;
  std::optional<ClipKind> clip;  // none: Web Audio's oscillator
  const char* element;           // of the clip
  int frequency;
};

void PrintTo(const SoundCase& sound_case, std::ostream* out) { *out << sound_case.name; }

class SoundAfterAClickTest : public MediaTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundAfterAClickTest, ReachesTheMembersSoundServer) {
  const SoundCase& sound_case = GetParam();
  if (!PulseAudioInstalled()) GTEST_SKIP() << "no pulseaudio here (scripts/install-deps)";
  SoundServer sound;
  ASSERT_TRUE(sound.running()) << sound.why_not();
  std::string on_click = ToneOnClick(sound_case.frequency);
  if (sound_case.clip) {
    const std::string why_not = ServeClip(*sound_case.clip, sound_case.frequency);
    if (!why_not.empty()) GTEST_SKIP() << "the clip cannot be made here: " << why_not;
    on_click = PlayClipOnClick(sound_case.element);
  }
  StartOn(ClickToPlayPage("",
                          "say('h264-' + (document.createElement('video').canPlayType("
                          "'video/mp4; codecs=\"avc1.42E01E, mp4a.40.2\"') || 'no'));",
                          on_click));
  ASSERT_TRUE(WaitFor([&] { return Said("h264-probably") || Said("h264-no"); })) << Title();
  if (sound_case.clip == ClipKind::kMp4 && Said("h264-no")) {
    GTEST_SKIP() << "the engine plays no H.264/AAC here: gstreamer1.0-libav is not installed";
  }

  // The page's process is in the sandbox, with the server's folder in it.
  const int process = PageProcessOf(ViewOfTab(1));
  ASSERT_NE(process, 0);
  EXPECT_TRUE(InItsOwnProcessNamespace(process));
  EXPECT_TRUE(MountedIn(process, (fs::path(g_get_user_runtime_dir()) / "pulse").string()))
      << std::ifstream("/proc/" + std::to_string(process) + "/mountinfo").rdbuf();

  const std::size_t before_the_click = sound.Recording().size();
  ClickThePage();
  const double frequency = HeardTone(sound, before_the_click);
  std::cout << sound_case.name << ": played " << sound_case.frequency << " Hz, heard " << frequency
            << " Hz\n";
  EXPECT_NEAR(frequency, sound_case.frequency, sound_case.frequency * 0.015);
  if (sound_case.clip != ClipKind::kOgg && sound_case.clip) {
    // The pictures are decoded too.
    EXPECT_TRUE(WaitFor([&] {
      return std::stoi(RunScript(1,
                                 "document.querySelector('video')"
                                 ".getVideoPlaybackQuality().totalVideoFrames")) > 0;
    }));
  }
}

INSTANTIATE_TEST_SUITE_P(Media, SoundAfterAClickTest,
                         ::testing::Values(SoundCase{"WebAudioOscillator", std::nullopt, "", 440},
                                           SoundCase{"WebmVideo", ClipKind::kWebm, "video", 550},
                                           SoundCase{"OggAudio", ClipKind::kOgg, "audio", 660},
                                           SoundCase{"H264AacVideo", ClipKind::kMp4, "video", 880}),
                         [](const ::testing::TestParamInfo<SoundCase>& param) {
                           return param.param.name;
                         });

// The engine's autoplay rule, which the program sets on every page: media
// start by themselves only without sound; a video with sound, and Web
// Audio, wait for the member's click.
TEST_F(MediaTest, SoundStartsOnlyAfterTheMembersClick) {
  if (!PulseAudioInstalled()) GTEST_SKIP() << "no pulseaudio here (scripts/install-deps)";
  SoundServer sound;
  ASSERT_TRUE(sound.running()) << sound.why_not();
  ASSERT_EQ(ServeClip(ClipKind::kWebm, 550), "");
  StartOn(
      ClickToPlayPage("<video id='loud' autoplay src='/clip'></video>"
                      "<video id='quiet' autoplay muted loop src='/clip'></video>",
                      "const loud = document.getElementById('loud');\n"
                      "const quiet = document.getElementById('quiet');\n"
                      "loud.onplaying = () => say('loud-playing');\n"
                      "const early = new AudioContext(); const wave = early.createOscillator();\n"
                      "wave.frequency.value = 330; wave.connect(early.destination); wave.start();\n"
                      "quiet.ontimeupdate = () => {\n"
                      "  if (quiet.currentTime > 1) say('quiet-played early-' + early.state);\n"
                      "};",
                      "loud.play();"));

  // A second of the muted video: by then the others would have started.
  ASSERT_TRUE(PageSays("quiet-played")) << Title();
  EXPECT_TRUE(Said("early-suspended")) << Title();
  LetTheRecordingCatchUp(sound);
  EXPECT_FALSE(Said("loud-playing")) << Title();
  EXPECT_FALSE(FindSound(sound.Recording(), 0, kBlip)) << "sound before the click";

  const std::size_t before_the_click = sound.Recording().size();
  ClickThePage();
  EXPECT_TRUE(PageSays("loud-playing")) << Title();
  EXPECT_NEAR(HeardTone(sound, before_the_click), 550, 550 * 0.015);
}

// Without a sound server (none listens in the test's runtime folder), media
// play in silence: the clip runs to its end, Web Audio's clock goes on, the
// page's process lives.
TEST_F(MediaTest, WithoutASoundServerPagesPlaySilently) {
  ASSERT_FALSE(fs::exists(fs::path(g_get_user_runtime_dir()) / "pulse/native"));
  ASSERT_EQ(ServeClip(ClipKind::kWebm, 550), "");
  StartOn(ClickToPlayPage("", "",
                          PlayClipOnClick("video") + " clip.onended = () => say('ended');" +
                              ToneOnClick(440) +
                              " setInterval(() => { if (context.currentTime > 1)"
                              " say('context-ran'); }, 100);"));
  ClickThePage();
  EXPECT_TRUE(PageSays("ended")) << Title();
  EXPECT_TRUE(PageSays("context-ran")) << Title();
  EXPECT_TRUE(SyncWithPage(1));
}

// Games find the Gamepad API; the pads themselves are read by the engine in
// the program's process, outside the sandbox (libmanette).
TEST_F(MediaTest, GamesFindTheGamepadApi) {
  StartOn(Page("game", "<p>game</p>"));
  EXPECT_EQ(RunScript(1,
                      "typeof navigator.getGamepads + ' ' +"
                      " Array.isArray(navigator.getGamepads()) + ' ' +"
                      " ('ongamepadconnected' in window)"),
            "function true true");
}

// With several tabs, the page on screen is the first that the engine finds,
// so a pad plays the game the member sees, not a page behind it.
TEST_F(MediaTest, AGamepadsInputGoesToThePageOnScreen) {
  server_.AddPage("/game", "text/html", Page("game", "<p>game</p>"));
  StartOn(Page("home", "<p>home</p>"));
  OpenTyped(server_.Url("/game"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/game")));
  for (const int front : {2, 1}) {
    if (front == 1) ClickTab(1);
    ASSERT_TRUE(WaitFor([&] { return FrontTab() == front; }));
    std::vector<WebKitWebView*> views;
    CollectVisibleViews(GTK_WIDGET(main_window().window().gobj()), views);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.front(), ViewOfTab(front)) << "tab " << front << " in front";
  }
}

}  // namespace
}  // namespace tavern::testing
