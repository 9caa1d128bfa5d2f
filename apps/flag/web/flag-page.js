// The flag page's controls: reset and "defaults" (pause, one step, step
// back and the speed are the run's, run-controls.js); the setting controls
// themselves are built from the program's table (settings.js). A slider
// acts on the running scene at once; a switch or a rate builds the scene
// anew, a new run at step 0.
Module['extendDemo'] = function (demo, settings) {
  function $(id) { return document.getElementById(id); }
  $('reset').addEventListener('click', function () { demo.reset(); });

  settings.decorate('compliance', function (text) { return text === '0' ? '0 (rigid)' : text; });
  // The caption counts the flags the scene has now (a switch adds one).
  var counts = ['No', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight'];
  function showFlagCount() {
    var n = calls.demo_part_count();
    $('flag-count').textContent = counts[n] || String(n);
  }
  $('settings').addEventListener('change', showFlagCount);
  document.addEventListener('runsettings', showFlagCount);
  showFlagCount();
  // Every cloth of the program's list, in its colour, from the list: an
  // optional one with the switch that adds it.
  var list = $('flag-list');
  JSON.parse(calls.demo_cloth_methods_json()).forEach(function (m, k) {
    list.appendChild(document.createTextNode((k === 0 ? ': ' : '; ') + 'on the pole at x = ' + m.poleX + ' '));
    var swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = m.colour;
    swatch.setAttribute('aria-hidden', 'true');
    list.appendChild(swatch);
    list.appendChild(document.createTextNode(' the ' + m.label + ', ' + m.description +
                                             (m.switchLabel ? ' (with "' + m.switchLabel + '" on)' : '')));
  });
  // A seek or an opened run puts the settings of its step in force: the
  // controls show them, without moving anything.
  document.addEventListener('runsettings', function () { settings.syncAll(); });
  $('defaults').addEventListener('click', function () { settings.defaults(); });
  experimentsPanel($);
};

// The Experiments panel: runs a reduced experiment in slices of about 20 ms
// between the page's frames, shows its progress, then plots its CSV beside
// a table of it.
function experimentsPanel($) {
  var button = $('experiment-run');
  var progress = $('experiment-progress');
  var status = $('experiment-status');
  // Each method's colour, as its flag's plots have it.
  var colours = {};
  JSON.parse(calls.demo_cloth_methods_json()).forEach(function (m) { colours[m.method] = m.colour; });
  button.addEventListener('click', function () {
    var name = $('experiment-name').value;
    if (!calls.demo_experiment_start(name)) { return; }
    button.disabled = true;
    progress.value = 0;
    status.textContent = 'running ' + name;
    $('experiment-csv').textContent = '';
    $('experiment-plot').textContent = '';
    $('experiment-table').textContent = '';
    var slice = 10;  // clock steps per call, adjusted to the time it takes
    function next() {
      var start = performance.now();
      var more = calls.demo_experiment_advance(slice);
      var spent = performance.now() - start;
      if (spent < 10) { slice = Math.min(slice * 2, 1 << 20); } else if (spent > 30 && slice > 1) { slice = Math.floor(slice / 2); }
      progress.value = calls.demo_experiment_progress();
      if (more) { setTimeout(next, 0); return; }
      var csv = calls.demo_experiment_csv();
      $('experiment-csv').textContent = csv;
      showExperiment($('experiment-plot'), $('experiment-table'), name, csv, colours);
      status.textContent = name + ': done';
      button.disabled = false;
    }
    setTimeout(next, 0);
  });
}

// Ticks on a logarithmic axis within [min, max]: 1, 2 and 5 times powers of
// ten over a few decades, powers of ten (every second or third over many),
// or the ends where fewer than two fall inside.
function logTicks(min, max) {
  var ticks = [];
  var decades = Math.ceil(Math.log10(max)) - Math.floor(Math.log10(min));
  var every = decades > 12 ? 3 : decades > 6 ? 2 : 1;
  for (var p = Math.floor(Math.log10(min)); p <= Math.ceil(Math.log10(max)); ++p) {
    if (decades > 3 && p % every !== 0) { continue; }
    (decades > 3 ? [1] : [1, 2, 5]).forEach(function (m) {
      var v = Number((m * Math.pow(10, p)).toPrecision(1));
      if (v >= min && v <= max) { ticks.push(v); }
    });
  }
  return ticks.length >= 2 ? ticks : [Number(min.toPrecision(2)), Number(max.toPrecision(2))];
}

// Three significant digits, below 0.001 with an exponent; a tick the chart
// library leaves out is null.
function significant(v) {
  if (v == null) { return ''; }
  var n = Number(v.toPrecision(3));
  return n !== 0 && Math.abs(n) < 1e-3 ? n.toExponential() : String(n);
}

// What each experiment plots: x and y from a row (columns by name), their
// labels and units, and the columns whose values split a method's rows into
// series. One line per series, in its method's colour, on logarithmic
// axes that span the data; a table of the same points with units beside.
function showExperiment(plotBox, tableBox, name, csv, colours) {
  var lines = csv.trim().split('\n');
  var header = lines[0].split(',');
  var rows = lines.slice(1).map(function (line) { return line.split(','); });
  function col(r, c) { var k = header.indexOf(c); return k < 0 || r[k] === '' ? NaN : Number(r[k]); }
  function field(r, c) { var k = header.indexOf(c); return k < 0 ? '' : r[k]; }
  var particles = function (r) { var c = field(r, 'cells').split('x'); return (Number(c[0]) + 1) * (Number(c[1]) + 1); };
  var stretchAvg = function (r) { return col(r, 'stretch_max_avg'); };
  var how = {
    'iterations': {x: function (r) { return col(r, 'iterations'); }, y: stretchAvg, split: ['compliance', 'order'],
                   xLabel: 'passes or iterations per step', xUnit: '',
                   yLabel: 'largest stretch, mean over the last second', yUnit: ''},
    'step-rate': {x: function (r) { return col(r, 'rate'); }, y: stretchAvg, split: ['compliance', 'order'],
                  xLabel: 'steps per second', xUnit: 'steps/s',
                  yLabel: 'largest stretch, mean over the last second', yUnit: ''},
    'small-steps': {x: function (r) { var s = col(r, 'substeps'); return s === s ? s : col(r, 'rate') / 100; },
                    y: function (r) { return col(r, 'corner_stretch_peak'); }, split: ['compliance', 'order'],
                    xLabel: 'substeps (or steps) per 0.01 s, of 55 solves', xUnit: '',
                    yLabel: 'largest stretch at the pole corner', yUnit: ''},
    'stiffness-limit': {x: function (r) { return col(r, 'rate'); },
                        y: function (r) { return field(r, 'bounded') === '1' ? col(r, 'stiffness') : NaN; },
                        tried: function (r) { return col(r, 'stiffness'); }, split: ['order'],
                        xLabel: 'steps per second', xUnit: 'steps/s',
                        yLabel: 'largest stiffness that stayed bounded', yUnit: 'N/m'},
    'resolution': {x: particles, y: stretchAvg, split: ['order'], xLabel: 'particles', xUnit: '',
                   yLabel: 'largest stretch, mean over the last second', yUnit: ''},
    // One implicit Euler step, a row per solver iteration: ticks and table
    // rows at 1, 2, 5, 10 ... iterations, not at each of them.
    'convergence': {x: function (r) { return col(r, 'iteration'); }, y: function (r) { return col(r, 'residual'); },
                    split: [], sparse: true, xLabel: 'iterations', xUnit: '',
                    yLabel: 'residual of the implicit step', yUnit: 'N',
                    says: 'The same implicit Euler step solved by XPBD and by VBD from the same start: VBD\'s residual ' +
                          'falls steadily towards the reference (newton), XPBD\'s levels off, since its update leaves ' +
                          'out the springs\' geometric stiffness.'}
  }[name];
  if (!how) { return; }
  // Series: a method, with the values of its splitting columns where its
  // rows differ in them.
  var varies = {};
  rows.forEach(function (r) {
    how.split.forEach(function (c) {
      var key = r[0] + ' ' + c;
      var v = field(r, c);
      if (!(key in varies)) { varies[key] = v; } else if (varies[key] !== v) { varies[key] = null; }
    });
  });
  var series = {};
  var order = [];
  rows.forEach(function (r) {
    var key = r[0] + how.split.filter(function (c) { return varies[r[0] + ' ' + c] === null; })
      .map(function (c) { return ' ' + (c === 'compliance' ? 'α' : c) + '=' + field(r, c); }).join('');
    var s = series[key] || (series[key] = {method: r[0], points: {}, tried: {}});
    if (order.indexOf(key) < 0) { order.push(key); }
    var x = how.x(r);
    if (!(x > 0)) { return; }
    if (how.tried) { s.tried[x] = Math.max(s.tried[x] || 0, how.tried(r)); }
    var y = how.y(r);
    if (!(y > 0)) { return; }
    // Several rows at one x (the stiffness limit): the largest.
    s.points[x] = Math.max(s.points[x] || 0, y);
  });
  var keys = order.filter(function (k) { return Object.keys(series[k].points).length > 0; });
  if (keys.length === 0) { return; }
  var xs = [];
  keys.forEach(function (k) {
    Object.keys(series[k].points).forEach(function (x) { if (xs.indexOf(Number(x)) < 0) { xs.push(Number(x)); } });
  });
  xs.sort(function (a, b) { return a - b; });
  var ys = [];
  var data = [xs].concat(keys.map(function (k) {
    return xs.map(function (x) {
      var y = series[k].points[x];
      if (y !== undefined) { ys.push(y); }
      return y === undefined ? null : y;
    });
  }));
  // A stiffness bounded at the largest value the reduced grid tried is
  // only that: the grid's top, not a limit.
  function atTop(k, x) { var s = series[k]; return how.tried && s.points[x] !== undefined && s.points[x] >= s.tried[x]; }
  var xTicks = how.sparse ? logTicks(xs[0], xs[xs.length - 1]) : xs;
  var yMin = Math.min.apply(null, ys);
  var yMax = Math.max.apply(null, ys);
  var dashes = [[], [6, 4], [2, 3], [8, 3, 2, 3]];
  var used = {};
  var opts = {
    title: name,
    width: Math.min(560, Math.max(280, plotBox.parentNode.clientWidth - 8 || 560)),
    height: 260,
    scales: {x: {time: false, distr: 3, range: function () { return [xs[0] / 1.2, xs[xs.length - 1] * 1.2]; }},
             y: {distr: 3, range: function () { return [yMin / 1.3, yMax * 1.3]; }}},
    cursor: {drag: {x: false, y: false}},
    legend: {live: true},
    // Every tick labelled: on a logarithmic axis the chart library labels
    // only some of the ticks it is given.
    axes: [{label: how.xLabel + (how.xUnit ? ' (' + how.xUnit + ')' : ''), size: 40, splits: function () { return xTicks; },
            filter: function (u, ticks) { return ticks; }, values: function (u, ticks) { return ticks.map(significant); }},
           {label: how.yLabel + (how.yUnit ? ' (' + how.yUnit + ')' : ''), size: 70,
            splits: function () { return logTicks(yMin, yMax); },
            filter: function (u, ticks) { return ticks; }, values: function (u, ticks) { return ticks.map(significant); }}],
    series: [{label: how.xLabel}].concat(keys.map(function (key) {
      var method = series[key].method;
      var colour = colours[method] || '#444';
      used[method] = (used[method] || 0) + 1;
      return {label: key, stroke: colour, width: 2, spanGaps: true, dash: dashes[(used[method] - 1) % dashes.length],
              points: {show: true, size: 6, fill: colour}};
    })),
    plugins: [{hooks: {draw: [function (u) {
      // ▲ over each point that is the largest value tried.
      var ctx = u.ctx;
      var ratio = window.devicePixelRatio || 1;
      keys.forEach(function (k, s) {
        xs.forEach(function (x) {
          if (!atTop(k, x)) { return; }
          var px = u.valToPos(x, 'x', true);
          var py = u.valToPos(series[k].points[x], 'y', true) - 6 * ratio;
          ctx.fillStyle = opts.series[s + 1].stroke;
          ctx.beginPath();
          ctx.moveTo(px - 5 * ratio, py);
          ctx.lineTo(px + 5 * ratio, py);
          ctx.lineTo(px, py - 8 * ratio);
          ctx.fill();
        });
      });
    }]}}]
  };
  plotBox.setAttribute('role', 'img');
  plotBox.setAttribute('aria-label', name + ': ' + how.yLabel + ' against ' + how.xLabel + '; the table beside it has the values');
  plotBox.setAttribute('data-series', String(keys.length));
  // What the axes span, for tests: x, then y.
  opts.plugins[0].hooks.draw.push(function (u) {
    plotBox.setAttribute('data-ranges', [u.scales.x.min, u.scales.x.max, u.scales.y.min, u.scales.y.max].join(' '));
  });
  new uPlot(opts, data, plotBox);

  var table = document.createElement('table');
  var anyTop = false;
  var head = '<caption>' + name + ': ' + how.yLabel + (how.yUnit ? ', ' + how.yUnit : '') + '</caption><tr><th scope="col">' +
    how.xLabel + (how.xUnit ? ' (' + how.xUnit + ')' : '') + '</th>';
  table.innerHTML = head + keys.map(function (k) { return '<th scope="col"></th>'; }).join('') + '</tr>';
  var ths = table.querySelectorAll('th');
  keys.forEach(function (k, s) { ths[s + 1].textContent = k; });
  var tableXs = how.sparse ? xTicks.concat(xTicks.indexOf(xs[xs.length - 1]) < 0 ? [xs[xs.length - 1]] : []) : xs;
  tableXs.forEach(function (x) {
    var tr = table.insertRow();
    var th = document.createElement('th');
    th.scope = 'row';
    th.textContent = significant(x);
    tr.appendChild(th);
    keys.forEach(function (k) {
      var y = series[k].points[x];
      var cell = tr.insertCell();
      if (y === undefined) {
        cell.textContent = how.tried && series[k].tried[x] ? 'none bounded' : '';
      } else {
        cell.textContent = significant(y) + (how.yUnit ? ' ' + how.yUnit : '') + (atTop(k, x) ? ' ▲' : '');
        anyTop = anyTop || atTop(k, x);
      }
    });
  });
  tableBox.textContent = '';
  tableBox.appendChild(table);
  if (how.says) {
    var says = document.createElement('p');
    says.className = 'caption';
    says.textContent = how.says;
    tableBox.appendChild(says);
  }
  if (anyTop) {
    var note = document.createElement('p');
    note.className = 'caption';
    note.textContent = '▲ bounded at the largest value tried: the reduced grid goes no higher, so this is where ' +
                       'the search stopped, not a limit.';
    tableBox.appendChild(note);
  }
}
