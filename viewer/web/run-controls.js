// The run's controls, shared by both pages, in <div id="run-controls"> next
// to the canvas: Pause/Resume, One step, Step back and the speed, the
// timeline in seconds, the run hash; then the run as a link or a file, and
// opening one (from the link's #run= fragment at load, or a file). Adds
// seek(step), stepBack(), runLink(), runText() and openRun(text) to
// window.particleDemo. Nothing leaves the machine: a link carries the run
// in its fragment, which browsers do not send.
(function () {
  // The speeds: k in 1/k of the program's rate.
  var speeds = [[1, '1'], [2, '½'], [4, '¼'], [8, '⅛'], [16, '1/16']];

  // What 1/k of the program's speed is against real time: the desktop
  // program runs r simulated seconds a real second.
  function speedText(k, r) {
    var ratio = r / k;
    var against = ratio === 1 ? 'real time' : (ratio < 1 ? Math.round(ratio * 1000) / 10 + ' % of real time'
                                                         : Math.round(ratio * 100) / 100 + '× real time');
    var name = speeds.filter(function (s) { return s[0] === k; })[0][1];
    return k === 1 ? '1, the desktop program\'s (' + against + ')' : name + ' (' + against + ')';
  }

  function build(box) {
    var r = calls.demo_steps_per_second() * calls.demo_step_seconds();
    box.innerHTML =
      '<div class="run-bar" role="group" aria-label="Simulation">' +
      '<button id="pause" type="button">Pause</button> ' +
      '<button id="step" type="button" title="Pause, then one clock step">One step</button> ' +
      '<button id="step-back" type="button" title="Pause, then one clock step back">Step back</button> ' +
      '<label for="speed">Speed</label> <select id="speed">' + speeds.map(function (s) {
        return '<option value="' + s[0] + '"' + (s[0] === 1 ? ' selected' : '') + '>' + speedText(s[0], r) + '</option>';
      }).join('') + '</select></div>' +
      '<div class="run-bar"><label for="timeline">t = <output id="run-time">0.00</output> s of ' +
      '<output id="run-end-time">0.00</output> s <span class="steps">(step <output id="run-step">0</output> of ' +
      '<output id="run-end">0</output>)</span></label> ' +
      '<input id="timeline" type="range" min="0" max="0" step="1" value="0"> ' +
      '<span>Run hash <code id="run-hash"></code></span></div>' +
      '<div class="run-bar"><button id="run-link" type="button">Copy run link</button> ' +
      '<button id="save-run" type="button">Save run</button> ' +
      '<label>Open run <input id="open-run" type="file" accept=".txt,text/plain"></label> ' +
      '<span id="run-terrain-ask" hidden></span> ' +
      '<progress id="run-progress" max="1" value="0" hidden></progress> ' +
      '<button id="run-stop" type="button" hidden>Stop</button> ' +
      '<span id="run-message" role="status"></span></div>';
  }

  // After the page's own additions to particleDemo, before the page
  // publishes it.
  var pageExtend = Module['extendDemo'];
  Module['extendDemo'] = function (demo, settings) {
    if (pageExtend) {
      pageExtend(demo, settings);
    }
    var box = document.getElementById('run-controls');
    if (!box) {
      return;
    }
    build(box);
    function $(id) { return document.getElementById(id); }
    var timeline = $('timeline');
    var message = $('run-message');
    var progress = $('run-progress');
    var dragging = false;
    var replaying = false;
    var seconds = calls.demo_step_seconds();
    function time(step) { return (step * seconds).toFixed(2); }

    // Pause and resume: the button says what a click does.
    var pauseButton = $('pause');
    function showPaused() { pauseButton.textContent = demo.paused() ? 'Resume' : 'Pause'; }
    var pauseDemo = demo.pause;
    var resumeDemo = demo.resume;
    demo.pause = function () { pauseDemo(); showPaused(); showHash(); };
    demo.resume = function () { resumeDemo(); showPaused(); };
    pauseButton.addEventListener('click', function () {
      if (demo.paused()) { demo.resume(); } else { demo.pause(); }
    });
    // What changes the step or the run shows at once, not a frame later.
    var advance = demo.advance;
    var reset = demo.reset;
    demo.advance = function (n) { var more = advance(n); showPosition(); return more; };
    demo.reset = function () { reset(); showPosition(); };
    document.addEventListener('settingtaken', function () { showPosition(); });
    $('step').addEventListener('click', function () {
      if (!demo.paused()) { demo.pause(); }
      demo.advance(1);
    });
    $('speed').addEventListener('change', function () {
      calls.demo_speed(Number($('speed').value) | 0);
    });

    function showHash() { $('run-hash').textContent = demo.hash(); }
    // The controls of the page's settings show what the step sought has
    // in force.
    function settingsChanged() { document.dispatchEvent(new CustomEvent('runsettings')); }
    var shown = '';
    // Touches the document only when the step, the end or the run changed;
    // paused, the hash follows at once (a step, a reset, a setting).
    function showPosition() {
      var end = calls.demo_run_end();
      var step = demo.stepCount();
      var now = step + ' ' + end + ' ' + calls.demo_window_generation() + ' ' + demo.paused();
      if (now === shown) {
        return;
      }
      shown = now;
      if (!dragging) {
        timeline.max = String(end);
        timeline.value = String(step);
      }
      timeline.setAttribute('aria-valuetext', 't = ' + time(step) + ' s, step ' + step);
      $('run-time').textContent = time(step);
      $('run-end-time').textContent = time(end);
      $('run-step').textContent = String(step);
      $('run-end').textContent = String(end);
      showPaused();
      if (demo.paused()) {
        showHash();
      }
    }

    demo.seek = function (step) {
      calls.demo_seek(Math.max(0, Math.floor(Number(step) || 0)));
      showPosition();
      showHash();
      settingsChanged();
    };
    demo.stepBack = function () {
      calls.demo_step_back();
      showPosition();
      showHash();
      settingsChanged();
    };
    demo.runText = function () { return calls.demo_run_text(); };
    demo.runLink = function () {
      return location.href.split('#')[0] + '#run=' + encodeURIComponent(demo.runText());
    };
    demo.runEnd = function () { return calls.demo_run_end(); };
    demo.checkpointBytes = function () { return calls.demo_run_checkpoint_bytes(); };
    demo.replaying = function () { return replaying; };

    timeline.addEventListener('pointerdown', function () { dragging = true; });
    window.addEventListener('pointerup', function () { dragging = false; });
    timeline.addEventListener('input', function () { demo.seek(Number(timeline.value)); });
    timeline.addEventListener('change', function () { dragging = false; demo.seek(Number(timeline.value)); });
    $('step-back').addEventListener('click', function () {
      if (!demo.paused()) { demo.pause(); }
      demo.stepBack();
    });
    $('run-link').addEventListener('click', function () {
      var link = demo.runLink();
      var shown = function () { message.textContent = 'The run link is copied.'; };
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(link).then(shown, function () { window.prompt('Run link', link); });
      } else {
        window.prompt('Run link', link);
      }
    });
    $('save-run').addEventListener('click', function () {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([demo.runText()], {type: 'text/plain'}));
      a.download = document.title.split(':')[0] + '-run.txt';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
    });

    // Replays the opened run in slices of about 40 ms (the module reads the
    // time after every step), so that the page stays responsive, then
    // pauses there; Stop leaves it paused at the step reached.
    var stop = $('run-stop');
    var replays = 0;  // counts the replays begun: an older one's slices end
    function replayDone(text) {
      replaying = false;
      replays += 1;
      progress.hidden = true;
      stop.hidden = true;
      message.textContent = text;
      demo.pause();
      showPosition();
      settingsChanged();
    }
    function replay() {
      replaying = true;
      replays += 1;
      var mine = replays;
      demo.pause();
      var total = calls.demo_run_replay(0);
      progress.max = Math.max(1, total);
      progress.value = 0;
      progress.hidden = false;
      stop.hidden = false;
      message.textContent = 'Replaying the run…';
      (function slice() {
        if (mine !== replays) {
          return;
        }
        var left = calls.demo_run_replay(40);
        progress.value = progress.max - left;
        showPosition();
        if (left > 0) {
          setTimeout(slice, 0);
          return;
        }
        replayDone('The run is at step ' + demo.stepCount() + ', paused.');
      })();
    }
    demo.stopReplay = function () {
      if (replaying) {
        calls.demo_run_stop();
        replayDone('Stopped at step ' + demo.stepCount() + ' of ' + calls.demo_run_end() + ', paused.');
      }
    };
    stop.addEventListener('click', demo.stopReplay);
    // The file input for an opened run's terrain is there only while the
    // run waits for it.
    function askForTerrain(wanted) {
      var ask = $('run-terrain-ask');
      ask.hidden = !wanted;
      ask.innerHTML = wanted
        ? '<label for="run-terrain">This run flew over its own terrain: choose that JPEG file</label> ' +
          '<input id="run-terrain" type="file" accept="image/jpeg">'
        : '';
      if (wanted) {
        $('run-terrain').addEventListener('change', terrainChosen);
      }
    }
    // waiting: the result of a terrain file for a run that waited for one,
    // which goes on waiting unless it replays.
    function opened(result, waiting) {
      askForTerrain(result === 'terrain-file' || (waiting === true && result !== 'replay'));
      if (result === 'replay') {
        replay();
      } else if (result === 'terrain-file') {
        var wanted = calls.demo_run_wanted_terrain().split(' ');
        message.textContent = 'The run needs its terrain file (' + wanted[0] + ' bytes).';
      } else {
        message.textContent = result;
      }
      return result;
    }
    // A run's bytes go into the module through its heap, never its stack,
    // and only once their length is known to be within the reader's
    // bound: a longer text is refused by its length alone, with the
    // reader's words. bytes: a Uint8Array, or null for text not copied.
    var maxBytes = calls.demo_run_max_bytes();
    function openBytes(bytes, length) {
      if (!bytes || length > maxBytes) {
        return opened(calls.demo_run_open(0, length));
      }
      var at = Module['_malloc'](Math.max(1, length));
      if (!at) {
        return opened('This run cannot be opened: the page has no memory left for it.');
      }
      try {
        HEAPU8.set(bytes, at);
        return opened(calls.demo_run_open(at, length));
      } finally {
        Module['_free'](at);
      }
    }
    // Text as UTF-8, as a file of it would hold; a text longer than the
    // bound in UTF-16 units is longer in bytes too and is not encoded.
    demo.openRun = function (text) {
      text = String(text);
      if (text.length > maxBytes) {
        return openBytes(null, text.length);
      }
      var bytes = new TextEncoder().encode(text);
      return openBytes(bytes, bytes.length);
    };
    $('open-run').addEventListener('change', function (e) {
      var file = e.target.files[0];
      e.target.value = '';
      if (!file) { return; }
      if (file.size > maxBytes) {
        openBytes(null, file.size);
        return;
      }
      // The file's bytes as they are: a text decoder would drop a
      // byte-order mark that the reader refuses everywhere else.
      file.arrayBuffer().then(function (buffer) {
        openBytes(new Uint8Array(buffer), buffer.byteLength);
      }, function () { message.textContent = 'The file cannot be read.'; });
    });
    function terrainChosen(e) {
      var file = e.target.files[0];
      e.target.value = '';
      if (!file) { return; }
      var wanted = Number(calls.demo_run_wanted_terrain().split(' ')[0]);
      if (file.size !== wanted) {
        // Not the run's file, whatever its bytes: given a name no file
        // has, the module says so without a byte read.
        opened(calls.demo_run_terrain('/uploads/none'), true);
        return;
      }
      file.arrayBuffer().then(function (bytes) {
        try { FS.mkdir('/uploads'); } catch (err) { /* already there */ }
        var name = '/uploads/run-terrain.jpg';
        FS.writeFile(name, new Uint8Array(bytes));
        var result = calls.demo_run_terrain(name);
        FS.unlink(name);
        opened(result, true);
      });
    }

    // Running: the position every frame, the hash at most twice a second.
    setInterval(function () { if (!demo.paused()) { showHash(); } }, 500);
    (function frame() {
      showPosition();
      requestAnimationFrame(frame);
    })();
    showHash();

    // A link's run: each byte of the text is at most three characters of
    // the fragment, so a longer fragment is refused by its length before
    // it is decoded.
    var fragment = /^#run=([\s\S]*)$/.exec(location.hash);
    if (fragment) {
      if (fragment[1].length > 3 * maxBytes) {
        openBytes(null, Math.ceil(fragment[1].length / 3));
      } else {
        var text = null;
        try {
          text = decodeURIComponent(fragment[1]);
        } catch (err) {
          message.textContent = 'This run link is damaged.';
        }
        if (text !== null) {
          demo.openRun(text);
        }
      }
    }
  };
})();
