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
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  fit();
  window.addEventListener('resize', fit);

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

  Module['postRun'] = (Module['postRun'] || []).concat([function () {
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
      draw: function () { Module['_demo_draw'](); },
      frames: function () { return Module['_demo_frames'](); },
      allocations: function () { return Module['_demo_allocations'](); }
    };
    if (Module['extendDemo']) {
      Module['extendDemo'](demo);
    }
    window.particleDemo = demo;
  }]);
})();
