// The run's controls, shared by both pages, in <div id="run-controls">: the
// timeline, one step back, the run hash, the run as a link or a file, and
// opening one (from the link's #run= fragment at load, or a file). Adds
// seek(step), stepBack(), runLink(), runText() and openRun(text) to
// window.particleDemo. Nothing leaves the machine: a link carries the run
// in its fragment, which browsers do not send.
(function () {
  function call(name, type, args) {
    return Module['ccall'](name, type, args.map(function (a) { return typeof a; }), args);
  }

  function build(box) {
    box.innerHTML =
      '<label for="timeline">Step <output id="run-step">0</output> of <output id="run-end">0</output></label> ' +
      '<input id="timeline" type="range" min="0" max="0" step="1" value="0"> ' +
      '<button id="step-back" type="button" title="One clock step back">Step back</button> ' +
      '<span>Run hash <code id="run-hash"></code></span><br>' +
      '<button id="run-link" type="button">Copy run link</button> ' +
      '<button id="save-run" type="button">Save run</button> ' +
      '<label>Open run <input id="open-run" type="file" accept=".txt,text/plain"></label> ' +
      '<span id="run-terrain-ask" hidden></span> ' +
      '<progress id="run-progress" max="1" value="0" hidden></progress> ' +
      '<button id="run-stop" type="button" hidden>Stop</button> ' +
      '<span id="run-message" role="status"></span>';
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

    function showHash() { $('run-hash').textContent = demo.hash(); }
    // The controls of the page's settings show what the step sought has
    // in force.
    function settingsChanged() { document.dispatchEvent(new CustomEvent('runsettings')); }
    var shownStep = -1;
    var shownEnd = -1;
    // Touches the document only when the step or the end changed.
    function showPosition() {
      var end = Module['_demo_run_end']();
      var step = demo.stepCount();
      if (step === shownStep && end === shownEnd) {
        return;
      }
      if (!dragging) {
        timeline.max = String(end);
        timeline.value = String(step);
      }
      $('run-step').textContent = String(step);
      $('run-end').textContent = String(end);
      shownStep = step;
      shownEnd = end;
    }

    demo.seek = function (step) {
      Module['_demo_seek'](Math.max(0, Math.floor(Number(step) || 0)));
      showPosition();
      showHash();
      settingsChanged();
    };
    demo.stepBack = function () {
      Module['_demo_step_back']();
      showPosition();
      showHash();
      settingsChanged();
    };
    demo.runText = function () { return UTF8ToString(Module['_demo_run_text']()); };
    demo.runLink = function () {
      return location.href.split('#')[0] + '#run=' + encodeURIComponent(demo.runText());
    };
    demo.runEnd = function () { return Module['_demo_run_end'](); };
    demo.checkpointBytes = function () { return Module['_demo_run_checkpoint_bytes'](); };
    demo.replaying = function () { return replaying; };

    var pause = demo.pause;
    demo.pause = function () { pause(); showHash(); };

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
      var total = Module['_demo_run_replay'](0);
      progress.max = Math.max(1, total);
      progress.value = 0;
      progress.hidden = false;
      stop.hidden = false;
      message.textContent = 'Replaying the run…';
      (function slice() {
        if (mine !== replays) {
          return;
        }
        var left = Module['_demo_run_replay'](40);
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
        Module['_demo_run_stop']();
        replayDone('Stopped at step ' + demo.stepCount() + ' of ' + Module['_demo_run_end']() + ', paused.');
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
        var wanted = UTF8ToString(Module['_demo_run_wanted_terrain']()).split(' ');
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
    var maxBytes = Module['_demo_run_max_bytes']();
    function openBytes(bytes, length) {
      if (!bytes || length > maxBytes) {
        return opened(UTF8ToString(Module['_demo_run_open'](0, length)));
      }
      var at = Module['_malloc'](Math.max(1, length));
      if (!at) {
        return opened('This run cannot be opened: the page has no memory left for it.');
      }
      try {
        HEAPU8.set(bytes, at);
        return opened(UTF8ToString(Module['_demo_run_open'](at, length)));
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
      var wanted = Number(UTF8ToString(Module['_demo_run_wanted_terrain']()).split(' ')[0]);
      if (file.size !== wanted) {
        // Not the run's file, whatever its bytes: given a name no file
        // has, the module says so without a byte read.
        opened(call('demo_run_terrain', 'string', ['/uploads/none']), true);
        return;
      }
      file.arrayBuffer().then(function (bytes) {
        try { FS.mkdir('/uploads'); } catch (err) { /* already there */ }
        var name = '/uploads/run-terrain.jpg';
        FS.writeFile(name, new Uint8Array(bytes));
        var result = call('demo_run_terrain', 'string', [name]);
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
