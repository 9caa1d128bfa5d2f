// The glider page: the loader's messages in #message, a terrain file from
// the file input or a drop, the on-screen steering buttons.
(function () {
  function $(id) { return document.getElementById(id); }
  var message = $('message');

  // Standard error: the terrain loader's and libjpeg's messages, shown as
  // the desktop prints them.
  Module['onMessage'] = function (text) {
    message.textContent += (message.textContent ? '\n' : '') + text;
  };

  // The file goes into the module's file system under its own name, so the
  // loader's messages name it as the program's would.
  function loadTerrainFile(file) {
    var reader = new FileReader();
    reader.onload = function () {
      message.textContent = '';
      var name = file.name.replace(/\//g, '_') || 'terrain.jpg';
      try { FS.mkdir('/uploads'); } catch (e) { /* already there */ }
      FS.chdir('/uploads');
      FS.writeFile(name, new Uint8Array(reader.result));
      var result = calls.glider_load_terrain(name);
      FS.unlink(name);
      if (result === 'unchanged') {
        Module['onMessage']('The terrain and the flight are unchanged.');
      }
    };
    reader.onerror = function () {
      message.textContent = 'Erreur : impossible d\'ouvrir ' + file.name;
    };
    reader.readAsArrayBuffer(file);
  }

  var input = $('terrain-file');
  input.addEventListener('change', function () {
    if (input.files.length > 0) {
      loadTerrainFile(input.files[0]);
    }
    // The same file chosen again loads again.
    input.value = '';
  });
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length > 0) {
      loadTerrainFile(e.dataTransfer.files[0]);
    }
  });

  // The arrows and F1 as on-screen buttons: #key-NAME presses the
  // program's key NAME.
  ['up', 'down', 'left', 'right', 'f1'].forEach(function (name) {
    $('key-' + name).addEventListener('click', function () {
      calls.demo_key(name);
    });
  });

  // #status changes with every frame, far too often to be read out; its
  // copy in the live region #status-spoken changes at most once a second
  // (timers run late or early, so the time since the last change decides).
  var spoken = $('status-spoken');
  var spokenAt = -Infinity;
  setInterval(function () {
    var text = $('status').textContent;
    var now = performance.now();
    if (text !== spoken.textContent && now - spokenAt >= 1000) {
      spoken.textContent = text;
      spokenAt = now;
    }
  }, 200);

  Module['extendDemo'] = function (demo) {
    demo.terrainSource = function () { return calls.glider_terrain_source(); };
  };
})();
