// The flag page's controls: pause, one step, reset, the sliders, the third
// flag's switch and "defaults". Each slider acts on the running scene at
// once; the switch builds the scene anew, a new run at step 0.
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
  // A logarithmic slider's positions pick from its data-values, literal
  // texts, so that page and simbench parse the same text into the same
  // double (no pow() here, whose last bit may differ).
  var sliders = [
    { id: 'wind', digits: 2, unit: ' × (9, 0.5, 0.2) m/s' },
    { id: 'passes', digits: 0, unit: '' },
    { id: 'stiffness', digits: 0, unit: ' N/m' },
    { id: 'compliance', unit: ' m/N' },
    { id: 'substeps', digits: 0, unit: '' },
    { id: 'iterations', digits: 0, unit: '' }
  ];
  sliders.forEach(function (s) {
    var input = $(s.id);
    var table = input.dataset.values ? input.dataset.values.split(' ') : null;
    s.input = input;
    s.initial = input.defaultValue;
    function update() {
      var text = table ? table[Number(input.value)] : input.value;
      Module['ccall']('demo_set', 'number', ['string', 'string'], [s.id, text]);
      var shown = (table ? (text === '0' ? '0 (rigid)' : text) : Number(text).toFixed(s.digits)) + s.unit;
      $(s.id + '-value').textContent = shown;
      // What a screen reader reads out for the slider.
      input.setAttribute('aria-valuetext', shown);
    }
    s.update = update;
    input.addEventListener('input', update);
    update();
  });
  var third = $('xpbd');
  function showThird() { $('xpbd-value').textContent = third.checked ? 'on: pole at x = 4' : 'off'; }
  third.addEventListener('change', function () {
    Module['ccall']('demo_set', 'number', ['string', 'string'], ['xpbd', third.checked ? '1' : '0']);
    showThird();
  });
  showThird();
  $('defaults').addEventListener('click', function () {
    sliders.forEach(function (s) { s.input.value = s.initial; s.update(); });
    if (third.checked) {
      third.checked = false;
      third.dispatchEvent(new Event('change'));
    }
  });
  showPaused();
  experimentsPanel($);
};

// The Experiments panel: runs a reduced experiment in slices of about 20 ms
// between the page's frames, shows its progress, then plots its CSV.
function experimentsPanel($) {
  var button = $('experiment-run');
  var progress = $('experiment-progress');
  var status = $('experiment-status');
  button.addEventListener('click', function () {
    var name = $('experiment-name').value;
    if (!Module['ccall']('demo_experiment_start', 'number', ['string'], [name])) { return; }
    button.disabled = true;
    progress.value = 0;
    status.textContent = 'running ' + name;
    $('experiment-csv').textContent = '';
    $('experiment-plot').textContent = '';
    var slice = 10;  // clock steps per call, adjusted to the time it takes
    function next() {
      var start = performance.now();
      var more = Module['ccall']('demo_experiment_advance', 'number', ['number'], [slice]);
      var spent = performance.now() - start;
      if (spent < 10) { slice = Math.min(slice * 2, 1 << 20); } else if (spent > 30 && slice > 1) { slice = Math.floor(slice / 2); }
      progress.value = Module['ccall']('demo_experiment_progress', 'number', [], []);
      if (more) { setTimeout(next, 0); return; }
      var csv = Module['ccall']('demo_experiment_csv', 'string', [], []);
      $('experiment-csv').textContent = csv;
      plotExperiment($('experiment-plot'), name, csv);
      status.textContent = name + ': done';
      button.disabled = false;
    }
    setTimeout(next, 0);
  });
}

// One line per method (and compliance) of what each experiment is about,
// on logarithmic axes.
function plotExperiment(box, name, csv) {
  var rows = csv.trim().split('\n').slice(1).map(function (line) { return line.split(','); });
  var num = function (r, k) { return r[k] === '' ? NaN : Number(r[k]); };
  var particles = function (r) { var c = r[6].split('x'); return (Number(c[0]) + 1) * (Number(c[1]) + 1); };
  var how = {
    'iterations': { x: function (r) { return num(r, 3); }, y: function (r) { return num(r, 12); },
                    xLabel: 'passes or iterations per step', yLabel: 'largest stretch (last second)' },
    'step-rate': { x: function (r) { return num(r, 4); }, y: function (r) { return num(r, 12); },
                   xLabel: 'steps per second', yLabel: 'largest stretch (last second)' },
    'small-steps': { x: function (r) { return r[0] === 'verlet' ? num(r, 4) / 100 : num(r, 2); },
                     y: function (r) { return num(r, 14); },
                     xLabel: 'substeps per 0.01 s (of 55 solves)', yLabel: 'pole corner stretch' },
    'stiffness-limit': { x: function (r) { return num(r, 4); },
                         y: function (r) { return r[8] === '1' ? num(r, 5) : NaN; }, largest: true,
                         xLabel: 'steps per second', yLabel: 'largest bounded stiffness, N/m' },
    'resolution': { x: particles, y: function (r) { return num(r, 12); },
                    xLabel: 'particles', yLabel: 'largest stretch (last second)' }
  }[name];
  var series = {};
  rows.forEach(function (r) {
    var key = r[0] + (r[0] === 'xpbd' && name !== 'stiffness-limit' && name !== 'resolution' ? ' alpha=' + r[1] : '');
    var x = how.x(r);
    var y = how.y(r);
    if (!(x > 0) || !(y > 0)) { return; }
    var points = series[key] || (series[key] = []);
    var same = points.filter(function (p) { return p[0] === x; })[0];
    if (how.largest && same) { same[1] = Math.max(same[1], y); } else { points.push([x, y]); }
  });
  var all = [];
  Object.keys(series).forEach(function (k) { all = all.concat(series[k]); });
  if (all.length === 0) { return; }
  var lx = function (v) { return Math.log10(v); };
  var xs = all.map(function (p) { return lx(p[0]); });
  var ys = all.map(function (p) { return lx(p[1]); });
  var x0 = Math.min.apply(null, xs) - 0.1, x1 = Math.max.apply(null, xs) + 0.1;
  var y0 = Math.floor(Math.min.apply(null, ys)), y1 = Math.ceil(Math.max.apply(null, ys));
  if (y1 === y0) { y1 += 1; }
  var W = 560, H = 260, L = 64, R = 150, T = 10, B = 40;
  var px = function (v) { return L + (lx(v) - x0) / (x1 - x0) * (W - L - R); };
  var py = function (v) { return T + (y1 - lx(v)) / (y1 - y0) * (H - T - B); };
  var ns = 'http://www.w3.org/2000/svg';
  var svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('width', W);
  svg.setAttribute('height', H);
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', name + ': ' + how.yLabel + ' against ' + how.xLabel);
  function add(tag, attrs, text) {
    var e = document.createElementNS(ns, tag);
    Object.keys(attrs).forEach(function (a) { e.setAttribute(a, attrs[a]); });
    if (text !== undefined) { e.textContent = text; }
    svg.appendChild(e);
  }
  add('rect', { x: L, y: T, width: W - L - R, height: H - T - B, fill: 'none', stroke: '#888' });
  for (var d = y0; d <= y1; ++d) {
    var yy = py(Math.pow(10, d));
    add('line', { x1: L, x2: W - R, y1: yy, y2: yy, stroke: '#ddd' });
    add('text', { x: L - 4, y: yy + 4, 'text-anchor': 'end', 'font-size': 10 }, '1e' + d);
  }
  var ticks = {};
  all.forEach(function (p) { ticks[p[0]] = true; });
  Object.keys(ticks).forEach(function (t) {
    add('text', { x: px(Number(t)), y: H - B + 14, 'text-anchor': 'middle', 'font-size': 10 }, t);
  });
  add('text', { x: L + (W - L - R) / 2, y: H - 6, 'text-anchor': 'middle', 'font-size': 11 }, how.xLabel);
  add('text', { x: 12, y: T + (H - T - B) / 2, 'font-size': 11, transform: 'rotate(-90 12 ' + (T + (H - T - B) / 2) + ')',
                'text-anchor': 'middle' }, how.yLabel);
  var colours = ['#1b9e77', '#d95f02', '#7570b3', '#e7298a'];
  Object.keys(series).forEach(function (key, k) {
    var points = series[key].sort(function (a, b) { return a[0] - b[0]; });
    add('polyline', { fill: 'none', stroke: colours[k % 4], 'stroke-width': 2,
                      points: points.map(function (p) { return px(p[0]) + ',' + py(p[1]); }).join(' ') });
    points.forEach(function (p) { add('circle', { cx: px(p[0]), cy: py(p[1]), r: 3, fill: colours[k % 4] }); });
    add('text', { x: W - R + 10, y: T + 14 + 16 * k, fill: colours[k % 4], 'font-size': 11 }, key);
  });
  box.appendChild(svg);
}
