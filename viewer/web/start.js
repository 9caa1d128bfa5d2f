// Starts a page's module (the script named by this tag's data-module) only
// where it can run: without WebAssembly or WebGL 2 the page says, in
// #notice, what is missing and what the visitor can try, leaves its
// controls disabled and never loads the module, so nothing is thrown. Once
// running, a lost WebGL context, an uncaught error or rejection, or the
// module stopping (page.js: an abort, memory that ran out) is told the same
// way, with a button that reloads the page: the last resort on every path.
(function () {
  var script = document.currentScript;
  var notice = document.getElementById('notice');

  function disableControls() {
    var controls = document.querySelectorAll('button, input, select, textarea');
    for (var k = 0; k < controls.length; ++k) {
      if (!notice.contains(controls[k])) {
        controls[k].disabled = true;
      }
    }
  }

  // Only the first trouble is told: what follows from it (errors of a
  // module without its context) would hide the cause.
  var told = false;
  function tell(paragraphs, offerReload) {
    if (told) {
      return;
    }
    told = true;
    paragraphs.forEach(function (text) {
      var p = document.createElement('p');
      p.textContent = text;
      notice.appendChild(p);
    });
    if (offerReload) {
      var reload = document.createElement('button');
      reload.type = 'button';
      reload.textContent = 'Reload the page';
      reload.addEventListener('click', function () { window.location.reload(); });
      notice.appendChild(reload);
    }
    notice.hidden = false;
    disableControls();
    try {
      if (window.particleDemo) {
        window.particleDemo.pause();
      }
    } catch (e) {
      // A module that stopped runs nothing more anyway.
    }
  }

  function canRunWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  var missing = [];
  var tryThis = 'Try another browser, or a recent version of this one.';
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    missing.push('WebAssembly, which runs the simulation');
    tryThis += ' Some browsers let you turn WebAssembly off: if this one does, turn it on again.';
  }
  if (!canRunWebGL2()) {
    missing.push('WebGL 2, which draws the picture');
    tryThis += ' Or switch on hardware acceleration (graphics acceleration) in the browser\'s settings, ' +
               'make sure WebGL is not turned off there, and reload the page.';
  }
  if (missing.length > 0) {
    tell(['This page cannot run in this browser: it offers no ' + missing.join(' and no ') + '.', tryThis], false);
    return;
  }

  document.getElementById('view').addEventListener('webglcontextlost', function () {
    tell(['The picture\'s graphics context was lost: the graphics driver was reset, or the browser ' +
          'took the context back to save memory. The animation has stopped.',
          'Reload the page to start again.'], true);
  });
  window.addEventListener('error', function (e) {
    tell(['The page stopped on an error: ' + (e.message || e.error || 'unknown error') + '.',
          'Reload the page to start again; if it happens again, try another browser.'], true);
  });
  window.addEventListener('unhandledrejection', function (e) {
    tell(['The page stopped on an error: ' + String(e.reason || 'unknown error') + '.',
          'Reload the page to start again; if it happens again, try another browser.'], true);
  });
  // The module's own last word (page.js): it ran out of memory or aborted.
  document.addEventListener('pagestop', function (e) { tell(e.detail, true); });

  var module = document.createElement('script');
  module.src = script.getAttribute('data-module');
  module.addEventListener('error', function () {
    tell(['The page could not load its program, ' + module.getAttribute('src') + '.',
          'Reload the page to try again.'], true);
  });
  document.body.appendChild(module);
})();
