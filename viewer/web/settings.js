// The program's setting controls, built from its own settings table
// (demo_settings_json, the program's SettingInfo rows): for each setting the
// table marks as a control, a label, a slider (over the range, or over the
// literal stops of a logarithmic one), a switch or a list of named choices
// (a select), and a span with its value,
// in a group per part inside #settings. A control's id is the setting's
// name, its value span's "<name>-value". A value goes to the program as
// text and is parsed there, so that page and simbench get the same double.
Module['settingControls'] = function (demo) {
  function $(id) { return document.getElementById(id); }
  var box = $('settings');
  var table = JSON.parse(calls.demo_settings_json());
  var parts = JSON.parse(calls.demo_parts_json());
  var controls = {};
  // What a value looks like beside its control; a page may decorate it
  // (decorate(name, fn(text) -> shown text)).
  var decorations = {};

  function settingValue(name) { return calls.demo_setting_value(name); }
  // Moves a setting; a refusal is said under the controls (#setting-message),
  // in the words simbench and the run reader use for it. Whether it was
  // taken.
  var said = $('setting-message');
  function send(name, text) {
    var taken = calls.demo_set(name, text) !== 0;
    if (said) {
      said.textContent = taken ? '' : 'Not taken: ' + calls.demo_setting_refusal() + '.';
    }
    if (taken) {
      document.dispatchEvent(new CustomEvent('settingtaken', {detail: name}));
      // One that built the scene anew may have added or taken away a part,
      // whose controls come alive or go off with it.
      if (controls[name] && controls[name].info.shapesScene) {
        syncAll();
      }
    }
    return taken;
  }
  function syncAll() { Object.keys(controls).forEach(function (n) { controls[n].sync(); }); }

  // The decimals a linear slider's step shows: 0.05 -> 2, 10 -> 0.
  function decimalsOf(step) {
    var d = 0;
    while (d < 6 && Math.abs(Math.round(step * Math.pow(10, d)) - step * Math.pow(10, d)) > 1e-9) { d += 1; }
    return d;
  }

  // The stop nearest a value: equal, else nearest on a log scale (0 only
  // for 0).
  function nearestStop(stops, value) {
    var best = 0;
    var bestDistance = Infinity;
    stops.forEach(function (text, k) {
      var stop = Number(text);
      var distance = stop === value ? -1 : (stop > 0 && value > 0 ? Math.abs(Math.log(value / stop)) : Infinity);
      if (distance < bestDistance) { best = k; bestDistance = distance; }
    });
    return best;
  }

  function partLabel(part) {
    var found = parts.filter(function (p) { return p.name === part; })[0];
    return found ? found.label : part;
  }

  var groups = {};
  function groupOf(part) {
    if (groups[part]) { return groups[part]; }
    var group = document.createElement('div');
    group.className = 'controls';
    group.id = 'settings-' + (part || 'all');
    group.setAttribute('role', 'group');
    group.setAttribute('aria-label', part ? partLabel(part) : 'Settings');
    box.appendChild(group);
    groups[part] = group;
    return group;
  }

  table.forEach(function (s) {
    if (!s.control || !box) { return; }
    var group = groupOf(s.part);
    var label = document.createElement('label');
    label.htmlFor = s.name;
    label.textContent = s.label;
    label.title = s.help;
    var input = document.createElement(s.kind === 'choice' ? 'select' : 'input');
    input.id = s.name;
    input.title = s.help;
    var shown = document.createElement('span');
    shown.id = s.name + '-value';
    group.appendChild(label);
    group.appendChild(input);
    group.appendChild(shown);
    var unit = s.unit ? ' ' + s.unit : '';
    var c = {info: s, input: input};
    controls[s.name] = c;

    if (s.kind === 'switch') {
      input.type = 'checkbox';
      c.text = function () { return input.checked ? '1' : '0'; };
      c.show = function () {
        var text = (decorations[s.name] || function (t) { return t === '1' ? 'on' : 'off'; })(c.text());
        shown.textContent = text;
      };
      c.sync = function () { input.checked = settingValue(s.name) === 1; c.show(); };
      input.addEventListener('change', function () {
        if (!send(s.name, c.text())) {
          input.checked = !input.checked;
        }
        c.show();
      });
    } else if (s.kind === 'choice') {
      // The names as the program takes them, in the order of their values.
      s.stops.forEach(function (name) {
        var option = document.createElement('option');
        option.value = name;
        option.textContent = name;
        input.appendChild(option);
      });
      c.text = function () { return input.value; };
      c.show = function () {
        shown.textContent = (decorations[s.name] || function (t) { return t; })(c.text());
      };
      c.sync = function () { input.value = s.stops[settingValue(s.name)]; c.show(); };
      input.addEventListener('change', function () {
        send(s.name, c.text());
        c.sync();
      });
    } else {
      input.type = 'range';
      if (s.stops.length > 0) {
        // Positions pick literal texts: no pow() here, whose last bit may
        // differ between engines.
        input.min = '0';
        input.max = String(s.stops.length - 1);
        input.step = '1';
        input.setAttribute('data-values', s.stops.join(' '));
        c.text = function () { return s.stops[Number(input.value)]; };
        c.place = function (value) { input.value = String(nearestStop(s.stops, value)); };
      } else {
        input.min = String(s.minimum);
        input.max = String(s.maximum);
        input.step = String(s.sliderStep);
        var digits = decimalsOf(s.sliderStep);
        c.text = function () { return input.value; };
        c.format = function (text) { return Number(text).toFixed(digits); };
        c.place = function (value) { input.value = String(value); };
      }
      c.show = function (text) {
        var t = text === undefined ? c.text() : text;
        var value = decorations[s.name] ? decorations[s.name](t) : (c.format ? c.format(t) : t);
        shown.textContent = value + unit;
        // What a screen reader reads out for the slider.
        input.setAttribute('aria-valuetext', value + unit);
      };
      // The slider at the value in force (a logarithmic one at its nearest
      // stop), without moving the setting.
      c.sync = function () {
        var value = settingValue(s.name);
        c.place(value);
        var exact = s.stops.length === 0 || Number(c.text()) === value;
        c.show(exact ? undefined : String(value));
      };
      // A setting that builds the scene anew (a new run) goes when the
      // slider is let go; the others as it moves.
      input.addEventListener(s.shapesScene ? 'change' : 'input', function () {
        send(s.name, c.text());
        c.sync();
      });
      if (s.shapesScene) {
        input.addEventListener('input', function () { c.show(); });
      }
    }
    // An optional part's controls act only while the part is there: off
    // with it, so that nothing moves unseen or goes into the run.
    var sync = c.sync;
    c.sync = function () {
      sync();
      var live = calls.demo_setting_live(s.name) !== 0;
      input.disabled = !live;
      label.className = live ? '' : 'off';
    };
    c.sync();
  });

  return {
    // A setting by name, as the program takes it: false, and nothing
    // changed, for a value out of its range; the control then shows the
    // value (a logarithmic slider its nearest stop). A switch moves as a
    // click moves it, so that what follows a click follows.
    set: function (name, value) {
      var c = controls[name];
      var text = String(value);
      if (c && c.input.disabled) {
        return false;
      }
      if (c && c.info.kind === 'switch') {
        if (text === 'true') { text = '1'; } else if (text === 'false') { text = '0'; }
        if (text !== '0' && text !== '1') { return false; }
        if (c.text() !== text) { c.input.click(); }
        return c.text() === text;
      }
      var taken = send(name, text);
      if (taken && c) { c.sync(); }
      return taken;
    },
    has: function (name) { return !!controls[name]; },
    // Every control at the value in force (after a seek or an opened run).
    syncAll: syncAll,
    // Every setting with a control back at its default: the others first,
    // then those that shape the scene (each starts a new run).
    defaults: function () {
      var names = Object.keys(controls);
      var later = names.filter(function (n) { return controls[n].info.shapesScene; });
      names.filter(function (n) { return !controls[n].info.shapesScene; }).concat(later).forEach(function (n) {
        var c = controls[n];
        if (settingValue(n) !== c.info.defaultValue) { this.set(n, c.info.defaultText); }
        c.sync();
      }, this);
    },
    decorate: function (name, fn) {
      decorations[name] = fn;
      if (controls[name]) { controls[name].sync(); }
    },
    table: table
  };
};
