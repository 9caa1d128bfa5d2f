// The lab beside or under a page's canvas (the block #lab): live plots of
// the retained window of measurements, each with a line on what it
// measures, what to look for per part, marks where a setting changed and
// where a part diverged, the previous run as a faint line; a diverged part
// said in words and marked on the canvas; the structure view and the
// exports. Generic over the program's parts and metrics, which it reads
// from the module; the measurements stay in the module's window, and the
// charts hold only the arrays they draw.
(function () {
  function $(id) { return document.getElementById(id); }

  var refreshMs = 100;  // at most 10 redraws a second

  function download(blob, name) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
  }

  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) { e.className = className; }
    if (text) { e.textContent = text; }
    return e;
  }

  function startLab(demo) {
    var lab = $('lab');
    if (!lab) {
      return;
    }
    var pageName = (document.querySelector('script[data-module]').getAttribute('data-module') || 'page')
      .replace(/\.js$/, '');
    var plotsBox = $('plots');
    var charts = [];
    var parts = [];       // the parts as the program describes them
    var xs = [];
    var series = [];      // one array per window column
    var columnPart = [];  // per window column, the index of its part
    var generation = -1;
    var shownStep = -1;
    var lastRefresh = -Infinity;
    var plotsOn = $('plots-shown') ? $('plots-shown').checked : true;
    var seconds = calls.demo_step_seconds();
    // The settings moved in the run, [{step, name, text}], read again when
    // a setting may have moved; the clock step each part diverged at.
    var moves = [];
    var movesDue = true;
    var diverged = [];
    // The run before the last one that started at step 0: its times and
    // columns, kept per chart as a faint line.
    var previous = null;

    function metricUnit(unit) { return unit === '' ? '' : ' (' + unit + ')'; }

    function chartWidth() {
      var room = plotsBox.clientWidth || 400;
      // Two columns where there is room for two readable charts.
      return room >= 640 ? Math.floor((room - 12) / 2) : Math.max(260, Math.min(560, room));
    }

    // Setting marks, divergence marks and the previous run, drawn over a
    // chart's plotting area.
    function drawOver(u, chart) {
      var ctx = u.ctx;
      var b = u.bbox;
      var ratio = window.devicePixelRatio || 1;
      ctx.save();
      ctx.beginPath();
      ctx.rect(b.left, b.top, b.width, b.height);
      ctx.clip();
      if (previous && previous.xs.length > 1) {
        ctx.globalAlpha = 0.3;
        ctx.lineWidth = 1.5 * ratio;
        chart.columns.forEach(function (column, k) {
          var ys = previous.columns[chart.headers[k]];
          if (!ys) { return; }
          ctx.strokeStyle = chart.colours[k];
          ctx.beginPath();
          var drawing = false;
          for (var i = 0; i < ys.length; ++i) {
            if (ys[i] === null) { drawing = false; continue; }
            var x = u.valToPos(previous.xs[i], 'x', true);
            var y = u.valToPos(ys[i], 'y', true);
            if (drawing) { ctx.lineTo(x, y); } else { ctx.moveTo(x, y); drawing = true; }
          }
          ctx.stroke();
        });
        ctx.globalAlpha = 1;
      }
      ctx.font = Math.round(10 * ratio) + 'px sans-serif';
      ctx.textBaseline = 'top';
      function mark(t, colour, text, dash, row) {
        var x = u.valToPos(t, 'x', true);
        if (!(x >= b.left && x <= b.left + b.width)) { return; }
        ctx.strokeStyle = colour;
        ctx.fillStyle = colour;
        ctx.lineWidth = ratio;
        ctx.setLineDash(dash);
        ctx.beginPath();
        ctx.moveTo(x, b.top);
        ctx.lineTo(x, b.top + b.height);
        ctx.stroke();
        ctx.setLineDash([]);
        ctx.fillText(text, Math.min(x + 2 * ratio, b.left + b.width - ctx.measureText(text).width),
                     b.top + 2 * ratio + row * 11 * ratio);
      }
      // A slider dragged logs many moves: each has its line, a label only
      // where there is room for it.
      var labelled = -Infinity;
      var row = 0;
      moves.forEach(function (m) {
        var x = u.valToPos(m.step * seconds, 'x', true);
        var room = x - labelled > 60 * ratio;
        if (room) {
          labelled = x;
          row = (row + 1) % 3;
        }
        mark(m.step * seconds, '#555', room ? m.name + ' = ' + m.text : '', [4 * ratio, 3 * ratio], row);
      });
      chart.parts.forEach(function (part) {
        if (diverged[part.index] >= 0) {
          mark(diverged[part.index] * seconds, '#c00', '✕ ' + part.label + ' diverged', [], 3);
        }
      });
      ctx.restore();
    }

    // The y range takes in the previous run's values; the x range its times
    // within the retained window.
    function yRange(chart) {
      return function (u, min, max) {
        if (previous && chart.previousRange) {
          min = Math.min(min, chart.previousRange[0]);
          max = Math.max(max, chart.previousRange[1]);
        }
        return uPlot.rangeNum(min, max, 0.1, true);
      };
    }
    function xRange(u, min, max) {
      if (previous && previous.xs.length > 1) {
        max = Math.max(max, Math.min(previous.xs[previous.xs.length - 1], min + 20));
      }
      return min === max ? [min, min + seconds] : [min, max];
    }

    // Charts for the window's columns: one per quantity, a series per part
    // that measures it, in part order; under each, what it measures.
    function buildCharts() {
      charts.forEach(function (c) { c.chart.destroy(); });
      charts = [];
      series = [];
      columnPart = [];
      plotsBox.textContent = '';
      // The parts now in the scene, their labels, colours and measurements
      // as the program describes them.
      parts = JSON.parse(calls.demo_parts_json());
      var several = parts.length > 1;
      var byName = {};
      var order = [];
      var column = 0;
      var guide = element('ul', 'guide');
      parts.forEach(function (part, p) {
        if (part.lookFor) {
          var item = element('li', '', '');
          var swatch = element('span', 'swatch');
          swatch.style.background = part.colour;
          item.appendChild(swatch);
          item.appendChild(element('b', '', part.label + ': '));
          item.appendChild(document.createTextNode(part.lookFor));
          guide.appendChild(item);
        }
        part.metrics.forEach(function (metric) {
          var name = metric.name;
          if (!byName[name]) {
            byName[name] = {name: name, unit: metric.unit, label: metric.label || name, meaning: metric.meaning,
                            parts: [], columns: [], headers: [], colours: []};
            order.push(byName[name]);
          }
          byName[name].parts.push({name: part.name, label: part.label, index: p});
          byName[name].headers.push(several ? part.name + '_' + name : name);
          byName[name].colours.push(part.colour);
          byName[name].columns.push(column);
          series.push([]);
          columnPart.push(p);
          column += 1;
        });
      });
      if (guide.firstChild) {
        plotsBox.appendChild(element('p', 'guide-title', 'What to look for'));
        plotsBox.appendChild(guide);
      }
      var width = chartWidth();
      order.forEach(function (q) {
        var title = q.label + metricUnit(q.unit);
        var box = element('figure', 'plot');
        box.setAttribute('data-metric', q.name);
        var holder = element('div');
        holder.setAttribute('role', 'img');
        holder.setAttribute('aria-label', 'Plot of ' + title + ' over the last 20 s of simulated time');
        box.appendChild(holder);
        if (q.meaning) {
          box.appendChild(element('figcaption', 'meaning', q.meaning.charAt(0).toUpperCase() + q.meaning.slice(1) + '.'));
        }
        plotsBox.appendChild(box);
        var chart = {data: [xs].concat(q.columns.map(function (c) { return series[c]; })), metric: q.name,
                     unit: q.unit, headers: q.headers, columns: q.columns, colours: q.colours, parts: q.parts,
                     previousRange: null};
        var opts = {
          title: title,
          width: width,
          height: 150,
          scales: {x: {time: false, range: xRange}, y: {range: yRange(chart)}},
          cursor: {drag: {x: false, y: false}},
          legend: {live: true},
          axes: [{label: 'time (s)', size: 36}, {label: q.unit || 'ratio', size: 56}],
          series: [{label: 't', value: function (u, v) { return v == null ? '' : v.toFixed(2) + ' s'; }}],
          plugins: [{hooks: {draw: [function (u) { drawOver(u, chart); }]}}]
        };
        q.parts.forEach(function (part, k) {
          opts.series.push({
            label: several ? part.label : q.label,
            stroke: q.colours[k],
            width: 1.5,
            spanGaps: false,
            value: function (u, v) { return v == null ? '–' : Number(v.toPrecision(4)) + (q.unit ? ' ' + q.unit : ''); }
          });
        });
        chart.chart = new uPlot(opts, chart.data, holder);
        charts.push(chart);
      });
      keepPreviousRanges();
      shownStep = -1;
    }

    function keepPreviousRanges() {
      charts.forEach(function (c) {
        c.previousRange = null;
        if (!previous) { return; }
        c.headers.forEach(function (h) {
          (previous.columns[h] || []).forEach(function (v) {
            if (v === null) { return; }
            c.previousRange = c.previousRange ? [Math.min(c.previousRange[0], v), Math.max(c.previousRange[1], v)]
                                              : [v, v];
          });
        });
      });
    }

    // The plotted run as it stands: the faint line once a new run starts.
    function keepAsPrevious() {
      if (xs.length < 2) { return; }
      var kept = {xs: xs.slice(), columns: {}};
      charts.forEach(function (c) {
        c.headers.forEach(function (h, k) { kept.columns[h] = c.data[k + 1].slice(); });
      });
      previous = kept;
    }

    // The window's rows into the charts' arrays: NaN, a quantity without a
    // value, becomes a gap.
    function refresh() {
      var g = calls.demo_window_generation();
      var first = calls.demo_window_first();
      if (g !== generation) {
        // A new run from step 0 (a reset, a setting that builds the scene
        // anew, an opened run) keeps the one before as a faint line.
        if (generation >= 0 && first === 0) {
          keepAsPrevious();
        }
        generation = g;
        movesDue = true;
        buildCharts();
      }
      if (movesDue) {
        movesDue = false;
        moves = JSON.parse(calls.demo_run_settings_json());
        shownStep = -1;
      }
      var last = demo.stepCount();
      if (last === shownStep) {
        return;
      }
      shownStep = last;
      var width = calls.demo_window_width();
      var capacity = calls.demo_window_capacity();
      var base = calls.demo_window_values() >> 3;
      var heap = HEAPF64;
      var n = last - first + 1;
      xs.length = n;
      // A part that diverged stands still at its last bounded state: its
      // measurements of that state after the clock step it diverged in are
      // no measurements of a flag, and are left out (a gap).
      var until = [];
      for (var c = 0; c < width; ++c) {
        series[c].length = n;
        var at = calls.demo_part_diverged_at(columnPart[c]);
        until[c] = at >= 0 ? at : Infinity;
      }
      for (var k = 0; k < n; ++k) {
        var s = first + k;
        xs[k] = s * seconds;
        var row = base + (s % capacity) * width;
        for (c = 0; c < width; ++c) {
          var v = heap[row + c];
          series[c][k] = v === v && s < until[c] ? v : null;
        }
      }
      charts.forEach(function (c) { c.chart.setData(c.data); });
    }
    document.addEventListener('runsettings', function () { movesDue = true; });
    document.addEventListener('settingtaken', function () { movesDue = true; });

    // A part that diverged: said in #diverged (a live region), marked on the
    // canvas where the part stands, and on its plots.
    var saying = $('diverged');
    var canvasMarks = $('canvas-marks');
    var said = '';
    function showDiverged() {
      var count = calls.demo_part_count();
      if (parts.length !== count) {
        parts = JSON.parse(calls.demo_parts_json());
      }
      var words = [];
      var marks = [];
      diverged.length = count;
      for (var p = 0; p < count; ++p) {
        var at = calls.demo_part_diverged_at(p);
        diverged[p] = at;
        if (at >= 0 && parts[p]) {
          var text = parts[p].label + ' diverged at t = ' + (at * seconds).toFixed(2) + ' s';
          words.push('The ' + text + ': it flew apart and stands at its last bounded state.');
          marks.push({part: p, text: '✕ ' + text, colour: parts[p].colour});
        }
      }
      var now = words.join(' ');
      if (now !== said) {
        said = now;
        if (saying) { saying.textContent = now; }
        charts.forEach(function (c) { c.chart.redraw(false); });
      }
      if (!canvasMarks) { return; }
      var canvas = Module['canvas'];
      var scale = canvas.clientWidth / (canvas.width || 1);
      while (canvasMarks.children.length > marks.length) { canvasMarks.lastChild.remove(); }
      marks.forEach(function (m, k) {
        var label = canvasMarks.children[k] || canvasMarks.appendChild(element('span', 'canvas-mark'));
        var at = calls.demo_part_centre(m.part) >> 3;
        var pixel = calls.demo_project(HEAPF64[at], HEAPF64[at + 1], HEAPF64[at + 2]) >> 3;
        var x = HEAPF64[pixel] * scale;
        var y = HEAPF64[pixel + 1] * scale;
        label.textContent = m.text;
        label.style.borderColor = m.colour;
        label.hidden = !(x === x);
        label.style.left = Math.max(0, Math.min(x, canvas.clientWidth - 40)) + 'px';
        label.style.top = Math.max(0, Math.min(y, canvas.clientHeight - 20)) + 'px';
      });
    }

    var video = $('export-video');
    var recorder = null;
    var framesSeen = -1;

    function loop(now) {
      if (now - lastRefresh >= refreshMs) {
        lastRefresh = now;
        if (plotsOn) {
          refresh();
        }
        showDiverged();
      }
      // Recording, every animation frame gives the stream a picture, a
      // still one while paused: a canvas that is not drawn gives none.
      if (recorder) {
        var drawn = calls.demo_frames();
        if (drawn === framesSeen) {
          demo.draw();
        }
        framesSeen = calls.demo_frames();
      }
      window.requestAnimationFrame(loop);
    }

    if ($('plots-shown')) {
      $('plots-shown').addEventListener('change', function () {
        plotsOn = $('plots-shown').checked;
        plotsBox.hidden = !plotsOn;
        if (plotsOn) {
          generation = -1;
          refresh();
        }
      });
    }
    window.addEventListener('resize', function () {
      var width = chartWidth();
      charts.forEach(function (c) {
        if (c.chart.width !== width) { c.chart.setSize({width: width, height: 150}); }
      });
    });

    // The structure view and its legend; the scale's colours come from the
    // module, which draws with them.
    var structure = $('structure');
    var forces = $('structure-forces');
    var legend = $('structure-legend');
    var stops = [];
    for (var k = -4; k <= 4; ++k) {
      var rgb = calls.demo_stretch_colour(k / 4) >> 2;
      stops.push('rgb(' + [0, 1, 2].map(function (i) { return Math.round(HEAPF32[rgb + i] * 255); }).join(',') + ')');
    }
    var full = calls.demo_full_scale_stretch() * 100;
    legend.querySelector('.scale').style.background = 'linear-gradient(to right, ' + stops.join(', ') + ')';
    legend.querySelector('.full-compressed').textContent = '−' + full + ' %';
    legend.querySelector('.full-stretched').textContent = '+' + full + ' %';
    function showStructure() {
      legend.hidden = !structure.checked;
      if (forces) {
        forces.disabled = !structure.checked;
      }
      calls.demo_structure(structure.checked ? 1 : 0, forces && forces.checked ? 1 : 0);
    }
    structure.addEventListener('change', showStructure);
    if (forces) {
      forces.addEventListener('change', showStructure);
    }
    showStructure();

    // Exports: what each button saves, also reachable for tests.
    var exportMessage = $('export-message');
    function csv() {
      return demo.metrics(1, 0);
    }
    function png() {
      demo.draw();
      return Module['canvas'].toDataURL('image/png');
    }
    $('export-csv').addEventListener('click', function () {
      var step = demo.stepCount();
      var from = calls.demo_window_first();
      download(new Blob([csv()], {type: 'text/csv'}), pageName + '-metrics-' + from + '-' + step + '.csv');
    });
    $('export-png').addEventListener('click', function () {
      var url = png();
      var bytes = atob(url.slice(url.indexOf(',') + 1));
      var array = new Uint8Array(bytes.length);
      for (var i = 0; i < bytes.length; ++i) {
        array[i] = bytes.charCodeAt(i);
      }
      download(new Blob([array], {type: 'image/png'}), pageName + '-step-' + demo.stepCount() + '.png');
    });
    var recordable = typeof MediaRecorder === 'function' && typeof Module['canvas'].captureStream === 'function' &&
      (typeof MediaRecorder.isTypeSupported !== 'function' || MediaRecorder.isTypeSupported('video/webm'));
    if (!recordable) {
      video.disabled = true;
      video.title = 'This browser cannot record a video of the canvas (no MediaRecorder with WebM).';
    }
    // The last recording, saved or refused, for tests.
    var lastVideo = null;
    video.addEventListener('click', function () {
      if (recorder) {
        recorder.stop();
        return;
      }
      var chunks = [];
      recorder = new MediaRecorder(Module['canvas'].captureStream(30), {mimeType: 'video/webm'});
      framesSeen = -1;
      recorder.ondataavailable = function (e) { if (e.data.size > 0) { chunks.push(e.data); } };
      recorder.onstop = function () {
        recorder = null;
        video.textContent = 'Record video';
        var blob = new Blob(chunks, {type: 'video/webm'});
        // A file of a header alone plays nowhere: none is saved then.
        if (blob.size < 1000) {
          lastVideo = {blob: null, size: blob.size};
          exportMessage.textContent = 'No video was saved: the browser recorded no picture.';
          return;
        }
        lastVideo = {blob: blob, size: blob.size};
        exportMessage.textContent = '';
        download(blob, pageName + '.webm');
      };
      recorder.start(250);
      exportMessage.textContent = '';
      video.textContent = 'Stop recording';
    });

    // What each chart draws now: its quantity, the CSV columns of its
    // series, how many points and each series' newest value.
    function chartsShown() {
      return charts.map(function (c) {
        var n = c.data[0].length;
        return {
          metric: c.metric,
          unit: c.unit,
          columns: c.headers,
          points: n,
          last: c.data.slice(1).map(function (values) { return n > 0 ? values[n - 1] : null; }),
          marks: moves.length,
          previous: !!(previous && c.headers.some(function (h) { return previous.columns[h]; }))
        };
      });
    }

    demo.lab = {csv: csv, png: png, refresh: refresh, charts: chartsShown,
                video: function () { return lastVideo; }, diverged: function () { showDiverged(); return said; }};
    window.requestAnimationFrame(loop);
  }

  // Called by page.js once window.particleDemo is built.
  Module['startLab'] = startLab;
})();
