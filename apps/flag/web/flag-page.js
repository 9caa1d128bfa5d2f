// The flag page's controls: pause, one step, reset, the three sliders and
// "defaults". Each slider acts on the running scene at once.
Module['extendDemo'] = function (demo) {
  function $(id) { return document.getElementById(id); }
  var pause = $('pause');
  function showPaused() { pause.textContent = demo.paused() ? 'Resume' : 'Pause'; }
  var pauseDemo = demo.pause;
  var resumeDemo = demo.resume;
  demo.pause = function () { pauseDemo(); showPaused(); };
  demo.resume = function () { resumeDemo(); showPaused(); };

  pause.addEventListener('click', function () {
    if (demo.paused()) { demo.resume(); } else { demo.pause(); }
  });
  $('step').addEventListener('click', function () {
    if (!demo.paused()) { demo.pause(); }
    demo.advance(1);
  });
  $('reset').addEventListener('click', function () { demo.reset(); });

  // Each slider is the program's setting of the same name; its value goes
  // to the program as the slider's text, parsed there.
  var sliders = [
    { id: 'wind', digits: 2, unit: ' × (9, 0.5, 0.2) m/s' },
    { id: 'passes', digits: 0, unit: '' },
    { id: 'stiffness', digits: 0, unit: ' N/m' }
  ];
  sliders.forEach(function (s) {
    var input = $(s.id);
    s.input = input;
    s.initial = input.defaultValue;
    function update() {
      Module['ccall']('demo_set', 'number', ['string', 'string'], [s.id, input.value]);
      var shown = Number(input.value).toFixed(s.digits) + s.unit;
      $(s.id + '-value').textContent = shown;
      // What a screen reader reads out for the slider.
      input.setAttribute('aria-valuetext', shown);
    }
    s.update = update;
    input.addEventListener('input', update);
    update();
  });
  $('defaults').addEventListener('click', function () {
    sliders.forEach(function (s) { s.input.value = s.initial; s.update(); });
  });
  showPaused();
};
