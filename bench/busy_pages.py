"""Busy pages: what real pages left behind a game keep doing, each kind on a
page of its own (/busy/<kind>) and all together (/busy), and the clips their
videos loop, made once with GStreamer's command line into build/bench-busy/.

Kinds (KINDS): a canvas drawn on every animation frame; short interval and
timeout work; work handed along a MessageChannel, a chain of hops started by a
timer, as a page's scheduler does; a dedicated worker ticking on its own timer (2 ms of work every 50 ms)
and posting each result to the page, which writes it in; a muted looping video
(picture and sound); a looping video with no sound track at all. A page counts
what it was given (frames, ticks, hops, worker results, video frames) and
reports the counts on /busy-report every 2 s of its timers' time."""

import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.path.join(HERE, "..", "build", "bench-busy")

KINDS = ("frames", "timers", "messages", "worker", "muted-video", "silent-video")

# The clips: 640x360 at 30 pictures a second, VP8, 4 s (sound: Vorbis).
CLIPS = {
    "/busy/clip-sound.webm":
        "webmmux name=mux ! filesink location=%(path)s "
        "audiotestsrc num-buffers=188 freq=440 ! audio/x-raw,rate=48000,channels=1 ! "
        "vorbisenc ! mux. "
        "videotestsrc num-buffers=120 pattern=ball ! "
        "video/x-raw,width=640,height=360,framerate=30/1 ! vp8enc deadline=1 ! mux.",
    "/busy/clip-silent.webm":
        "webmmux name=mux ! filesink location=%(path)s "
        "videotestsrc num-buffers=120 pattern=smpte ! "
        "video/x-raw,width=640,height=360,framerate=30/1 ! vp8enc deadline=1 ! mux.",
}

_WORKER = '''
let ticks = 0;
function spin(ms) { const end = performance.now() + ms; let x = 0;
  while (performance.now() < end) x += Math.sqrt(x + 1); return x; }
setInterval(() => { ticks++; postMessage({ticks, value: spin(2)}); }, 50);
'''

_PAGE = '''<!DOCTYPE html><html><head><meta charset="utf-8"><title>忙 %(n)d</title>
<style>video { width: 320px; height: 180px; }</style></head><body>
<h1>忙碌的页面</h1><p id="counts"></p>
<canvas id="canvas" width="640" height="240"></canvas>
<div id="videos"></div>
<script>
const kinds = "%(kinds)s".split(",");
const counts = {frames: 0, ticks: 0, timeouts: 0, hops: 0, results: 0, pictures: 0};
function spin(ms) { const end = performance.now() + ms; let x = 0;
  while (performance.now() < end) x += Math.sqrt(x + 1); return x; }
if (kinds.includes("frames")) {
  const context = document.getElementById("canvas").getContext("2d");
  function draw(now) {
    counts.frames++;
    context.fillStyle = "#fff"; context.fillRect(0, 0, 640, 240);
    for (let i = 0; i < 200; i++) {
      context.fillStyle = "hsl(" + ((i * 7 + now / 10) %% 360) + ",70%%,50%%)";
      context.fillRect((i * 37 + now / 5) %% 620, (i * 53) %% 220, 20, 20);
    }
    requestAnimationFrame(draw);
  }
  requestAnimationFrame(draw);
}
if (kinds.includes("timers")) {
  setInterval(() => { counts.ticks++; spin(2); }, 16);
  (function again() { counts.timeouts++; spin(1); setTimeout(again, 4); })();
}
if (kinds.includes("messages")) {
  const channel = new MessageChannel();
  let left = 0;
  channel.port1.onmessage = () => {
    counts.hops++; spin(0.5);
    if (--left > 0) channel.port2.postMessage(0);
  };
  setInterval(() => { if (left <= 0) { left = 20; channel.port2.postMessage(0); } }, 100);
}
if (kinds.includes("worker")) {
  const worker = new Worker(URL.createObjectURL(new Blob([%(worker)s])));
  worker.onmessage = (event) => {
    counts.results++;
    document.getElementById("counts").dataset.worker = event.data.ticks;
  };
}
for (const [kind, clip] of [["muted-video", "clip-sound"], ["silent-video", "clip-silent"]]) {
  if (!kinds.includes(kind)) continue;
  const video = document.createElement("video");
  video.src = "/busy/" + clip + ".webm"; video.muted = true; video.loop = true;
  video.autoplay = true; video.playsInline = true;
  document.getElementById("videos").appendChild(video);
  const count = () => { counts.pictures++; video.requestVideoFrameCallback(count); };
  if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(count);
}
setInterval(() => {
  document.getElementById("counts").textContent = JSON.stringify(counts);
  fetch("/busy-report?" + new URLSearchParams(Object.assign({page: %(n)d,
        hidden: document.visibilityState}, counts)));
}, 2000);
</script>''' + '''<script>addEventListener("load", () => fetch("/loaded?tab=%(n)d"))</script>
</body></html>'''


def page(kinds):
    """The page template (to be filled with its number, %(n)d) of `kinds`."""
    return _PAGE.replace("%(kinds)s", ",".join(kinds)).replace(
        "%(worker)s", repr(_WORKER).replace("%", "%%"))


PAGES = dict([("/busy", page(KINDS))] + [("/busy/" + kind, page([kind])) for kind in KINDS])


def make_clips(progress):
    """Writes the clips into CACHE where they are not there yet; raises
    RuntimeError when GStreamer cannot."""
    os.makedirs(CACHE, exist_ok=True)
    for path, pipeline in CLIPS.items():
        target = _file(path)
        if os.path.isfile(target):
            continue
        progress("making %s with gst-launch-1.0" % os.path.relpath(target))
        partial = target + ".part"
        made = subprocess.run(["gst-launch-1.0", "-q"] + (pipeline % {"path": partial}).split(),
                              capture_output=True, text=True, timeout=120)
        if made.returncode != 0 or not os.path.isfile(partial):
            raise RuntimeError("gst-launch-1.0 could not make %s: %s"
                               % (path, (made.stderr or made.stdout).strip()[-400:]))
        os.replace(partial, target)


def files():
    """{address path: file} of the clips, made or not."""
    return {path: _file(path) for path in CLIPS}


def _file(path):
    return os.path.join(CACHE, os.path.basename(path))
