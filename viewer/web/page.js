// Shared by both pages, run before the module starts: sizes the canvas,
// routes the module's standard streams and builds window.particleDemo from
// the module's exported functions (viewer/web/WebPage.cpp).
(function () {
  var canvas = document.getElementById('view');
  var natural = canvas.getAttribute('data-size').split('x').map(Number);
  var fixed = /[?&]size=(\d+)x(\d+)/.exec(window.location.search);

  // The drawing buffer follows the canvas's CSS size in device pixels.
  // ?size=WxH fixes that size; otherwise the program's window size, shrunk
  // to fit a narrow screen.
  function fit() {
    var width, height;
    if (fixed) {
      width = Number(fixed[1]);
      height = Number(fixed[2]);
    } else {
      var room = document.documentElement.clientWidth - 16;
      width = Math.max(1, Math.min(natural[0], room));
      height = Math.round(width * natural[1] / natural[0]);
    }
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    var ratio = window.devicePixelRatio || 1;
    // Writing a canvas's size clears it, even to the same value.
    if (canvas.width !== Math.round(width * ratio)) {
      canvas.width = Math.round(width * ratio);
    }
    if (canvas.height !== Math.round(height * ratio)) {
      canvas.height = Math.round(height * ratio);
    }
  }
  fit();
  window.addEventListener('resize', fit);
  // The room also changes without a resize: a vertical scroll bar comes
  // once the page grows taller than the window (the plots do that). Fitted
  // at the next frame: a size changed inside the observer's own callback
  // would be reported as an error.
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(function () { window.requestAnimationFrame(fit); }).observe(document.documentElement);
  }

  Module['canvas'] = canvas;
  // Nothing is echoed: a page has no standard output.
  Module['print'] = function () {};
  // Standard error carries the terrain loader's and libjpeg's messages; a
  // page that shows them sets Module.onMessage.
  Module['printErr'] = function (text) {
    if (Module['onMessage']) {
      Module['onMessage'](text);
    } else {
      console.log(text);
    }
  };

  // The last resort: whatever stops the module (an abort, memory that ran
  // out) is told in the page's notice (start.js), which leaves the
  // controls disabled.
  function stopped(paragraphs) {
    document.dispatchEvent(new CustomEvent('pagestop', {detail: paragraphs}));
  }
  Module['onOutOfMemory'] = function () {
    stopped(['The page ran out of memory: it may use at most 256 MB, and what it was doing needed more.',
             'Reload the page to start again.']);
  };
  Module['onAbort'] = function (what) {
    stopped(['The page stopped: ' + String(what) + '.', 'Reload the page to start again.']);
  };

  Module['postRun'] = (Module['postRun'] || []).concat([function () {
    var settings = null;
    var demo = {
      pause: function () { Module['_demo_pause'](); },
      resume: function () { Module['_demo_resume'](); },
      paused: function () { return Module['_demo_paused']() !== 0; },
      reset: function () { Module['_demo_reset'](); },
      advance: function (n) { return Module['_demo_advance'](n | 0) !== 0; },
      stepCount: function () { return Module['_demo_step_count'](); },
      camera: function () {
        return {
          distance: Module['_demo_camera_distance'](),
          elevation: Module['_demo_camera_elevation'](),
          azimuth: Module['_demo_camera_azimuth']()
        };
      },
      trace: function () { return UTF8ToString(Module['_demo_trace']()); },
      hash: function () { return UTF8ToString(Module['_demo_hash']()); },
      metrics: function (every, from) {
        return UTF8ToString(Module['_demo_metrics']((every || 1) | 0, (from || 0) | 0));
      },
      // A setting by its name, as if the user had moved its control: the
      // program's settings (settings.js) as the program takes them, the
      // page's own controls (speed, structure) as a person sets them.
      // Whether the value was taken.
      set: function (name, value) {
        if (settings.table.some(function (s) { return s.name === name; })) {
          return settings.set(name, value);
        }
        var control = document.getElementById(name);
        if (control && control.tagName === 'SELECT') {
          // A page setting (speed): the option whose value it is.
          control.value = String(value);
          control.dispatchEvent(new Event('change'));
          return control.value === String(value);
        }
        if (control && control.type === 'checkbox') {
          // A switch: 1 or true is on, as a click would set it.
          var on = String(value) === '1' || String(value) === 'true';
          if (control.checked !== on) {
            control.click();
          }
          return control.checked === on;
        }
        return false;
      },
      draw: function () { Module['_demo_draw'](); },
      // Where the scene's point (x, y, z) lands on the canvas with the
      // current camera: [x, y] in drawing-buffer pixels from the top left.
      project: function (x, y, z) {
        var at = Module['_demo_project'](x, y, z) >> 3;
        return [HEAPF64[at], HEAPF64[at + 1]];
      },
      // The time seam: the step clock reads ms from here on instead of the
      // real clock (a negative ms gives the real clock back); runDue() does
      // what an animation frame does before drawing, and says how many
      // clock steps ran.
      testClock: function (ms) { Module['_demo_test_clock'](Number(ms)); },
      runDue: function () { return Module['_demo_run_due'](); },
      frames: function () { return Module['_demo_frames'](); },
      allocations: function () { return Module['_demo_allocations'](); }
    };
    settings = Module['settingControls'](demo);
    if (Module['extendDemo']) {
      Module['extendDemo'](demo, settings);
    }
    window.particleDemo = demo;
    if (Module['startLab']) {
      Module['startLab'](demo);
    }
  }]);
})();
