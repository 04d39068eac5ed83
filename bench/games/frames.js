// Counts the frames the page is given (requestAnimationFrame) and reports
// them twice a second to the server that served it: the count so far, the
// page's own clock, what draws the game and the page's size. A game calls
// gameFrames.drawnBy(canvas) once its renderer is made, or
// gameFrames.failed(reason) when it cannot run.
const gameFrames = (() => {
  let frames = 0;
  let renderer = "";
  let failure = "";
  // What WebGL the browser offers a page at all, apart from the game.
  const probe = document.createElement("canvas");
  const offered =
      probe.getContext("webgl2") ? "WebGL 2" : probe.getContext("webgl") ? "WebGL 1" : "none";
  const tick = () => {
    frames++;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);

  const report = () => {
    const query = new URLSearchParams({
      frames: frames,
      ms: performance.now().toFixed(1),
      renderer: renderer,
      offered: offered,
      size: innerWidth + "x" + innerHeight,
      error: failure,
    });
    fetch("/frames?" + query).catch(() => {});
  };
  setInterval(report, 500);
  addEventListener("error", (event) => {
    failure = failure || String(event.message);
  });

  return {
    // Notes the WebGL version and the GL renderer behind `canvas`.
    drawnBy(canvas) {
      const gl = canvas.getContext("webgl2") || canvas.getContext("webgl");
      if (!gl) {
        renderer = "no WebGL";
        return;
      }
      const version = gl instanceof WebGL2RenderingContext ? "WebGL 2" : "WebGL 1";
      const info = gl.getExtension("WEBGL_debug_renderer_info");
      const name = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
      renderer = version + ", " + name;
    },
    failed(reason) {
      failure = String(reason);
    },
  };
})();
