// The flag page's controls: pause, one step, reset and "defaults"; the
// setting controls themselves are built from the program's table
// (settings.js). A slider acts on the running scene at once; a switch or a
// rate builds the scene anew, a new run at step 0.
Module['extendDemo'] = function (demo, settings) {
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

  settings.decorate('compliance', function (text) { return text === '0' ? '0 (rigid)' : text; });
  // The caption counts the flags the scene has now (a switch adds one).
  var counts = ['No', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight'];
  function showFlagCount() {
    var n = Module['_demo_part_count']();
    $('flag-count').textContent = counts[n] || String(n);
  }
  $('settings').addEventListener('change', showFlagCount);
  document.addEventListener('runsettings', showFlagCount);
  showFlagCount();
  // A seek or an opened run puts the settings of its step in force: the
  // controls show them, without moving anything.
  document.addEventListener('runsettings', function () { settings.syncAll(); });
  $('defaults').addEventListener('click', function () { settings.defaults(); });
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
// on logarithmic axes, drawn by the pages' chart library.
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
    var key = r[0] + (r[0] === 'xpbd' && name !== 'stiffness-limit' && name !== 'resolution' ? ' alpha=' + r[1] : '') +
      (r[15] === 'list' ? ' list' : '');
    var x = how.x(r);
    var y = how.y(r);
    if (!(x > 0) || !(y > 0)) { return; }
    var points = series[key] || (series[key] = []);
    var same = points.filter(function (p) { return p[0] === x; })[0];
    if (how.largest && same) { same[1] = Math.max(same[1], y); } else { points.push([x, y]); }
  });
  var keys = Object.keys(series);
  if (keys.length === 0) { return; }
  // uPlot takes the series on one x axis: every x any series has, a gap
  // (null) where a series has no point, joined across gaps.
  var xs = [];
  keys.forEach(function (k) { series[k].forEach(function (p) { if (xs.indexOf(p[0]) < 0) { xs.push(p[0]); } }); });
  xs.sort(function (a, b) { return a - b; });
  var data = [xs].concat(keys.map(function (k) {
    return xs.map(function (x) {
      var p = series[k].filter(function (q) { return q[0] === x; })[0];
      return p ? p[1] : null;
    });
  }));
  var colours = ['#1b9e77', '#d95f02', '#7570b3', '#e7298a'];
  var opts = {
    title: name,
    width: Math.min(560, Math.max(280, box.clientWidth || 560)),
    height: 260,
    scales: { x: { time: false, distr: 3 }, y: { distr: 3 } },
    cursor: { drag: { x: false, y: false } },
    legend: { live: false },
    axes: [{ label: how.xLabel, size: 40 }, { label: how.yLabel, size: 70 }],
    series: [{ label: how.xLabel }].concat(keys.map(function (key, k) {
      return { label: key, stroke: colours[k % colours.length], width: 2, spanGaps: true,
               points: { show: true, size: 6, fill: colours[k % colours.length] } };
    }))
  };
  box.setAttribute('role', 'img');
  box.setAttribute('aria-label', name + ': ' + how.yLabel + ' against ' + how.xLabel);
  box.setAttribute('data-series', String(keys.length));
  new uPlot(opts, data, box);
}
