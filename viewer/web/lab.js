// The lab under a page's canvas (the block #lab): live plots of the
// retained window of measurements, the structure view, slow motion and the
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

  function startLab(demo) {
    var lab = $('lab');
    if (!lab) {
      return;
    }
    var pageName = (document.querySelector('script[data-module]').getAttribute('data-module') || 'page')
      .replace(/\.js$/, '');
    var plotsBox = $('plots');
    var charts = [];
    var columns = null;   // per chart: the window's column of each series
    var xs = [];
    var series = [];      // one array per window column
    var generation = -1;
    var shownStep = -1;
    var lastRefresh = -Infinity;
    var plotsOn = $('plots-shown') ? $('plots-shown').checked : true;

    function metricUnit(unit) { return unit === '' ? '' : ' (' + unit + ')'; }

    // Charts for the window's columns: one per quantity, a series per part
    // that measures it, in part order.
    function buildCharts() {
      charts.forEach(function (c) { c.chart.destroy(); });
      charts = [];
      columns = [];
      series = [];
      plotsBox.textContent = '';
      // The parts now in the scene, their labels, colours and measurements
      // as the program describes them.
      var described = JSON.parse(calls.demo_parts_json());
      var parts = described.length;
      var byName = {};
      var order = [];
      var column = 0;
      described.forEach(function (part, p) {
        part.metrics.forEach(function (metric) {
          var name = metric.name;
          if (!byName[name]) {
            byName[name] = {name: name, unit: metric.unit, label: metric.label || name, meaning: metric.meaning,
                            parts: [], columns: [], headers: []};
            order.push(byName[name]);
          }
          byName[name].parts.push({name: part.name, label: part.label, colour: part.colour, index: p});
          byName[name].headers.push(parts > 1 ? part.name + '_' + name : name);
          byName[name].columns.push(column);
          series.push([]);
          column += 1;
        });
      });
      var width = Math.max(280, Math.min(400, plotsBox.clientWidth || 400));
      order.forEach(function (q) {
        var title = q.label + metricUnit(q.unit);
        var box = document.createElement('div');
        box.className = 'plot';
        box.setAttribute('data-metric', q.name);
        box.setAttribute('role', 'img');
        box.setAttribute('aria-label', 'Plot of ' + title + ' over the last 20 s of simulated time');
        plotsBox.appendChild(box);
        var opts = {
          title: title,
          width: width,
          height: 170,
          scales: {x: {time: false}},
          cursor: {drag: {x: false, y: false}},
          legend: {live: false},
          axes: [{label: 'time (s)', size: 40}, {label: q.unit || 'ratio', size: 60}],
          series: [{label: 'time', value: function (u, v) { return v == null ? '' : v.toFixed(2) + ' s'; }}]
        };
        q.parts.forEach(function (part) {
          opts.series.push({
            label: parts > 1 ? part.label : q.label,
            stroke: part.colour,
            width: 1.5,
            spanGaps: false
          });
        });
        var data = [xs].concat(q.columns.map(function (c) { return series[c]; }));
        charts.push({chart: new uPlot(opts, data, box), data: data, metric: q.name, unit: q.unit, headers: q.headers});
        columns.push(q.columns);
      });
      shownStep = -1;
    }

    // The window's rows into the charts' arrays: NaN, a quantity without a
    // value, becomes a gap.
    function refresh() {
      var g = calls.demo_window_generation();
      if (g !== generation) {
        generation = g;
        buildCharts();
      }
      var last = demo.stepCount();
      if (last === shownStep) {
        return;
      }
      shownStep = last;
      var width = calls.demo_window_width();
      var capacity = calls.demo_window_capacity();
      var first = calls.demo_window_first();
      var base = calls.demo_window_values() >> 3;
      var seconds = calls.demo_step_seconds();
      var heap = HEAPF64;
      var n = last - first + 1;
      xs.length = n;
      for (var c = 0; c < width; ++c) {
        series[c].length = n;
      }
      for (var k = 0; k < n; ++k) {
        var s = first + k;
        xs[k] = s * seconds;
        var row = base + (s % capacity) * width;
        for (c = 0; c < width; ++c) {
          var v = heap[row + c];
          series[c][k] = v === v ? v : null;
        }
      }
      charts.forEach(function (c) { c.chart.setData(c.data); });
    }

    function loop(now) {
      if (plotsOn && now - lastRefresh >= refreshMs) {
        lastRefresh = now;
        refresh();
      }
      window.requestAnimationFrame(loop);
    }

    if ($('plots-shown')) {
      $('plots-shown').addEventListener('change', function () {
        plotsOn = $('plots-shown').checked;
        plotsBox.hidden = !plotsOn;
      });
    }

    // Slow motion: the select's value is k in 1/k of the program's rate.
    var speed = $('speed');
    speed.addEventListener('change', function () {
      calls.demo_speed(Number(speed.value) | 0);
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
    var video = $('export-video');
    var recorder = null;
    var recordable = typeof MediaRecorder === 'function' && typeof Module['canvas'].captureStream === 'function' &&
      (typeof MediaRecorder.isTypeSupported !== 'function' || MediaRecorder.isTypeSupported('video/webm'));
    if (!recordable) {
      video.disabled = true;
      video.title = 'This browser cannot record a video of the canvas (no MediaRecorder with WebM).';
    }
    video.addEventListener('click', function () {
      if (recorder) {
        recorder.stop();
        return;
      }
      var chunks = [];
      recorder = new MediaRecorder(Module['canvas'].captureStream(30), {mimeType: 'video/webm'});
      recorder.ondataavailable = function (e) { if (e.data.size > 0) { chunks.push(e.data); } };
      recorder.onstop = function () {
        recorder = null;
        video.textContent = 'Record video';
        download(new Blob(chunks, {type: 'video/webm'}), pageName + '.webm');
      };
      recorder.start();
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
          last: c.data.slice(1).map(function (values) { return n > 0 ? values[n - 1] : null; })
        };
      });
    }

    demo.lab = {csv: csv, png: png, refresh: refresh, charts: chartsShown};
    window.requestAnimationFrame(loop);
  }

  // Called by page.js once window.particleDemo is built.
  Module['startLab'] = startLab;
})();
