// The pages as a class uses them: the run's controls in the same places on
// both pages and a glider that always resumes; no stale instrument (plots
// and legend hidden with their switches, the run hash current when paused);
// a video never a broken file; labels that are true; a flag that flies
// apart said, marked and left out of its plots while the rest stays the
// desktop's bits; the plots beside the canvas on a wide screen, explained,
// marked where a setting changed, with the previous run; the Experiments
// panel in the flags' colours with a table; docs/lab.md as lab.html.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const h = require('./lib/harness');

const pause = (page) => page.evaluate(() => window.particleDemo.pause());
const paused = (page) => page.evaluate(() => window.particleDemo.paused());
const steps = (page) => page.evaluate(() => window.particleDemo.stepCount());

// Whether the element is drawn at all (hidden or display: none: not).
const shown = (page, selector) => page.evaluate((s) => document.querySelector(s).getClientRects().length > 0, selector);

// Resolves once the page's clock has run on past its present step.
async function runsOn(page)
{
    const from = await steps(page);
    await h.waitFor(page, (n) => window.particleDemo.stepCount() > n, {timeout: 30000}, from);
}

h.forEachEngine('the lab in class', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    for (const name of ['flag.html', 'glider.html']) {
        it(`${name}: Pause/Resume, One step, Step back and Speed lead the run's controls, right under the canvas`, async () => {
            const page = await h.openPage(browser, name);
            const layout = await page.evaluate(() => {
                const box = document.getElementById('run-controls');
                // The glider's status line is the desktop's, drawn under the canvas.
                const canvas = (document.getElementById('status') || document.getElementById('view')).getBoundingClientRect();
                return {
                    ids: [...box.querySelectorAll('button, select, input')].map((e) => e.id).slice(0, 4),
                    gap: box.getBoundingClientRect().top - canvas.bottom,
                };
            });
            assert.deepEqual(layout.ids, ['pause', 'step', 'step-back', 'speed']);
            assert.ok(layout.gap >= 0 && layout.gap < 20, `the controls ${layout.gap} px under the canvas`);
            assert.deepEqual(await page.errors(), []);
        });
    }

    it('glider.html: Resume after Step back and a key pressed while paused; a refused run leaves it running', async () => {
        const page = await h.openPage(browser, 'glider.html');
        await runsOn(page);
        await page.click('#step-back');
        assert.equal(await paused(page), true, 'Step back pauses');
        assert.equal(await h.text(page, 'pause'), 'Resume');
        await page.click('#pause');
        assert.equal(await paused(page), false);
        await runsOn(page);
        assert.equal(await h.text(page, 'pause'), 'Pause');

        // A run refused: nothing changes, the flight goes on.
        const said = await page.evaluate(() => window.particleDemo.openRun('not a run'));
        assert.match(said, /cannot be opened/);
        assert.equal(await paused(page), false);
        await runsOn(page);

        // Paused, a key steers from the paused step; Resume flies on.
        await page.click('#pause');
        await page.click('#key-down');
        await page.click('#key-f1');
        assert.equal(await h.text(page, 'pause'), 'Resume');
        await page.click('#pause');
        await runsOn(page);
        assert.deepEqual(await page.errors(), []);
    });

    it('flag.html: Plots unticked hide the plots; Structure off hides its legend; paused, the run hash follows each step', async () => {
        const page = await h.openPage(browser, 'flag.html');
        assert.equal(await shown(page, '#plots'), true);
        await page.click('#plots-shown');
        assert.equal(await shown(page, '#plots'), false, 'no frozen plots');
        await page.click('#plots-shown');
        assert.equal(await shown(page, '#plots'), true);

        assert.equal(await shown(page, '#structure-legend'), false, 'no legend with Structure off');
        await page.click('#structure');
        assert.equal(await shown(page, '#structure-legend'), true);
        await page.click('#structure');
        assert.equal(await shown(page, '#structure-legend'), false);

        await pause(page);
        const hashes = [];
        for (const action of ['#step', '#step', '#step-back', '#reset']) {
            await page.click(action);
            // The hash shown is the page's now, before any later frame.
            hashes.push(await page.evaluate(() => [document.getElementById('run-hash').textContent,
                                                   window.particleDemo.hash()]));
        }
        for (const [shownHash, hash] of hashes) {
            assert.equal(shownHash, hash);
        }
        assert.notEqual(hashes[0][1], hashes[1][1]);
        assert.deepEqual(await page.errors(), []);
    });

    it('flag.html: a video recorded while paused is the still picture, or no file and a message', async (t) => {
        const page = await h.openPage(browser, 'flag.html', {size: '320x240'});
        if (!await page.evaluate(() => !document.getElementById('export-video').disabled)) {
            t.skip('this browser records no video of a canvas');
            await page.close();
            return;
        }
        await pause(page);
        await page.click('#export-video');
        await new Promise((resolve) => setTimeout(resolve, 1500));
        await page.click('#export-video');
        await h.waitFor(page, () => window.particleDemo.lab.video() !== null);
        const video = await page.evaluate(async () => {
            const v = window.particleDemo.lab.video();
            if (!v.blob) {
                return {message: document.getElementById('export-message').textContent};
            }
            const bytes = new Uint8Array(await v.blob.arrayBuffer());
            let text = '';
            for (let k = 0; k < bytes.length; k += 0x8000) {
                text += String.fromCharCode.apply(null, bytes.subarray(k, k + 0x8000));
            }
            return {base64: btoa(text)};
        });
        if (video.message !== undefined) {
            assert.match(video.message, /No video was saved/);
            return;
        }
        const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'web-tests-video-')), 'paused.webm');
        fs.writeFileSync(file, Buffer.from(video.base64, 'base64'));
        const probe = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-select_streams', 'v:0', '-show_entries',
                                               'stream=width,height,nb_read_frames', '-of', 'csv=p=0', file],
                                   {encoding: 'utf8'}).trim().split(',').map(Number);
        assert.deepEqual(probe.slice(0, 2), [320, 240]);
        assert.ok(probe[2] >= 1, `${probe[2]} frames`);
        assert.deepEqual(await page.errors(), []);
    });

    it('the speed 1 says it is the desktop program\'s; the third flag\'s controls are off while it is', async () => {
        const speeds = {'flag.html': /desktop program.*2× real time/, 'glider.html': /desktop program.*\(real time\)/};
        for (const [name, says] of Object.entries(speeds)) {
            const page = await h.openPage(browser, name);
            assert.match(await page.evaluate(() => document.querySelector('#speed option[value="1"]').textContent), says);
            if (name === 'flag.html') {
                await h.stepsFromReset(page, 10);
                const before = await page.evaluate(() => window.particleDemo.runText());
                const off = await page.evaluate(() => ({
                    disabled: ['compliance', 'substeps', 'iterations', 'xpbd-rate'].map((id) => document.getElementById(id).disabled),
                    taken: window.particleDemo.set('compliance', '0.001'),
                    text: window.particleDemo.runText(),
                }));
                assert.deepEqual(off.disabled, [true, true, true, true]);
                assert.equal(off.taken, false, 'set() refuses a control that is off');
                assert.equal(off.text, before, 'nothing goes into the run');
                await page.click('#xpbd');
                assert.deepEqual(await page.evaluate(() => [document.getElementById('compliance').disabled,
                                                            window.particleDemo.set('compliance', '0.001')]), [false, true]);
            }
            assert.deepEqual(await page.errors(), []);
            await page.close();
        }
    });

    it('flag.html: the spring flag flying apart is said, marked on the canvas and its plots; the rest stays simbench\'s', async () => {
        const page = await h.openPage(browser, 'flag.html', {size: '640x480'});
        await pause(page);
        assert.equal(await page.evaluate(() => window.particleDemo.set('stiffness', '20000')), true);
        await h.stepsFromReset(page, 0);
        // One step at a time until the page says so.
        const at = await page.evaluate(() => {
            const demo = window.particleDemo;
            while (demo.stepCount() < 300 && demo.lab.diverged() === '') {
                demo.advance(1);
            }
            return demo.stepCount();
        });
        assert.ok(at < 300, 'the spring flag diverges at 20,000 N/m');
        const said = await page.evaluate(() => {
            const e = document.getElementById('diverged');
            return {text: e.textContent, role: e.getAttribute('role')};
        });
        assert.match(said.text, new RegExp(`spring flag diverged at t = ${(at * 0.01).toFixed(2)} s`));
        assert.equal(said.role, 'status', 'a live region');
        await page.evaluate(() => window.particleDemo.advance(150));
        const end = at + 150;
        const seen = await page.evaluate(() => {
            window.particleDemo.lab.refresh();
            const marks = [...document.querySelectorAll('#canvas-marks .canvas-mark')];
            return {
                marks: marks.filter((m) => m.getClientRects().length > 0).map((m) => m.textContent),
                charts: window.particleDemo.lab.charts(),
                hash: window.particleDemo.hash(),
            };
        });
        assert.equal(seen.marks.length, 1);
        assert.match(seen.marks[0], /spring flag diverged/);
        for (const chart of seen.charts) {
            // Flag A's measurements go on; flag B's stop at its divergence.
            chart.columns.forEach((column, k) => {
                if (column.startsWith('springs_')) {
                    assert.equal(chart.last[k], null, `${column}: no values of the frozen flag`);
                } else if (column !== 'links_elastic') {
                    assert.notEqual(chart.last[k], null, `${column} goes on`);
                }
            });
        }
        const rows = await h.pageRows(page);
        assert.ok(!rows.some((row) => /nan|inf/i.test(row)), 'every position and velocity finite');
        const set = ['--set', 'stiffness=20000'];
        assert.deepEqual(rows, h.nativeRows('flag', end, set), 'the bits of simbench\'s run');
        const told = spawnSync(h.simbench, ['hash', 'flag', String(end), ...set], {encoding: 'utf8'}).stderr;
        assert.equal(told, `simbench: the spring flag diverged at step ${at}\n`, 'the clock step simbench names');
        assert.equal(seen.hash, h.native(['hash', 'flag', String(end), ...set]).trim());
        assert.deepEqual(await page.errors(), []);
    });

    it('flag.html: under each plot what it measures, per flag what to look for; a setting\'s mark; the previous run after a reset', async () => {
        const page = await h.openPage(browser, 'flag.html');
        const described = await page.evaluate(() => JSON.parse(calls.demo_parts_json()));
        const meanings = new Map();
        described.forEach((part) => part.metrics.forEach((m) => meanings.set(m.name, m.meaning)));
        const explained = await page.evaluate(() => ({
            plots: [...document.querySelectorAll('#plots .plot')].map((p) => [p.getAttribute('data-metric'),
                                                                               p.querySelector('.meaning')?.textContent]),
            guide: [...document.querySelectorAll('#plots .guide li')].map((li) => li.textContent),
        }));
        for (const [metric, caption] of explained.plots) {
            assert.ok(meanings.get(metric), `${metric} has a meaning`);
            assert.equal(caption.toLowerCase(), `${meanings.get(metric)}.`.toLowerCase());
        }
        assert.equal(explained.guide.length, described.length);
        described.forEach((part, k) => assert.equal(explained.guide[k], `${part.label}: ${part.lookFor}`));

        await h.stepsFromReset(page, 50);
        await page.evaluate(() => window.particleDemo.set('wind', '3'));
        await page.evaluate(() => { window.particleDemo.advance(50); window.particleDemo.lab.refresh(); });
        let charts = await page.evaluate(() => window.particleDemo.lab.charts());
        assert.ok(charts.every((c) => c.marks === 1), 'a mark for wind = 3 on every plot');
        await page.click('#reset');
        await page.evaluate(() => { window.particleDemo.advance(10); window.particleDemo.lab.refresh(); });
        charts = await page.evaluate(() => window.particleDemo.lab.charts());
        assert.ok(charts.every((c) => c.previous), 'the run before the reset kept');

        // Over a plot, its values at the pointer.
        const target = await page.evaluate(() => {
            const over = document.querySelector('#plots .plot .u-over').getBoundingClientRect();
            return [Math.round(over.left + over.width * 0.5), Math.round(over.top + over.height * 0.5)];
        });
        await page.mouseMove(target[0] - 5, target[1]);
        await page.mouseMove(target[0], target[1]);
        await h.waitFor(page, () => /^\d/.test(document.querySelector('#plots .plot .u-legend .u-series:nth-child(2) .u-value')
            .textContent), {timeout: 10000});
        assert.deepEqual(await page.errors(), []);
    });

    it('flag.html: the Experiments panel draws each method in its flag\'s colour on axes spanning the data, with a table', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await page.evaluate(() => {
            document.getElementById('experiment-name').value = 'stiffness-limit';
            document.getElementById('experiment-run').click();
        });
        await h.waitFor(page, () => /done/.test(document.getElementById('experiment-status').textContent),
                        {timeout: 300000, polling: 500});
        await h.waitFor(page, () => document.getElementById('experiment-plot').hasAttribute('data-ranges'));
        const panel = await page.evaluate(() => ({
            methods: JSON.parse(calls.demo_cloth_methods_json()),
            legend: [...document.querySelectorAll('#experiment-plot .u-legend .u-series')].slice(1).map((s) => ({
                label: s.querySelector('.u-label').textContent,
                colour: getComputedStyle(s.querySelector('.u-marker')).borderLeftColor,
            })),
            ranges: document.getElementById('experiment-plot').getAttribute('data-ranges').split(' ').map(Number),
            table: [...document.querySelectorAll('#experiment-table tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
            note: document.getElementById('experiment-table').textContent,
        }));
        const rgb = (hex) => `rgb(${[1, 3, 5].map((k) => parseInt(hex.slice(k, k + 2), 16)).join(', ')})`;
        assert.ok(panel.legend.length >= 2);
        for (const s of panel.legend) {
            const method = panel.methods.find((m) => m.method === s.label.split(' ')[0]);
            assert.ok(method, `${s.label} is a method`);
            assert.equal(s.colour, rgb(method.colour), `${s.label} in its flag's colour`);
        }
        // The reduced grid's rates are 100 and 300 steps/s: no decade beyond.
        assert.ok(panel.ranges[0] > 50 && panel.ranges[1] < 400, `x from ${panel.ranges[0]} to ${panel.ranges[1]}`);
        assert.match(panel.table[0][0], /\(steps\/s\)/);
        assert.ok(panel.table.slice(1).some((row) => row.some((cell) => / N\/m/.test(cell))), 'values with units');
        assert.match(panel.note, /largest value tried/);
        assert.deepEqual(await page.errors(), []);
    });

    it('lab.html, linked from both pages, opens from file:// with its pictures and the sections the pages link to', async () => {
        for (const name of ['flag.html', 'glider.html']) {
            const page = await h.openPage(browser, name);
            const links = await page.evaluate(() => [...document.querySelectorAll('a[href^="lab.html"]')]
                .map((a) => a.getAttribute('href').split('#')[0]));
            assert.equal(links[0], 'lab.html');
            await page.close();
        }
        const page = await browser.newPage();
        await page.goto(h.pageUrl('lab.html', {size: null}));
        const doc = await page.evaluate(() => ({
            title: document.title,
            sections: ['experiments', 'the-plots-and-the-structure-view', 'rewind-and-shared-runs']
                .map((id) => !!document.getElementById(id)),
            pictures: [...document.images].map((i) => i.complete && i.naturalWidth > 0),
        }));
        assert.equal(doc.title, 'The lab explained');
        assert.deepEqual(doc.sections, [true, true, true]);
        assert.ok(doc.pictures.length > 0 && doc.pictures.every(Boolean), 'every picture there');
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});

describe('the lab on a screen and on a phone', () => {
    for (const engine of require('./lib/engines').engines()) {
        describe(`[${engine}]`, () => {
            for (const screen of [{name: 'wide', width: 1400, height: 900, ratio: 1},
                                  {name: 'phone', width: 390, height: 844, ratio: 2}]) {
                describe(screen.name, () => {
                    let browser;
                    before(async () => { browser = await h.launchBrowser(engine, screen); });
                    after(async () => { await browser?.close(); });
                    for (const name of ['flag.html', 'glider.html']) {
                        it(`${name}: ${screen.name === 'wide' ? 'the plots beside the canvas, in view' :
                            'one column, the run controls next to the canvas'}`, async () => {
                            const page = await h.openPage(browser, name, {size: null});
                            // Drawn now, not by an animation frame (which a
                            // window in the background may not get).
                            await page.evaluate(() => window.particleDemo.lab.refresh());
                            const l = await page.evaluate(() => {
                                const box = (e) => {
                                    const r = e.getBoundingClientRect();
                                    return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width};
                                };
                                const r = (id) => box(document.getElementById(id));
                                const plot = box(document.querySelector('#plots .plot'));
                                return {canvas: r('view'), controls: r('run-controls'), plot,
                                        under: box(document.getElementById('status') || document.getElementById('view')),
                                        window: [window.innerWidth, window.innerHeight]};
                            });
                            if (screen.name === 'wide') {
                                assert.ok(l.plot.left >= l.canvas.right, `plots from x = ${l.plot.left}, canvas to ${l.canvas.right}`);
                                assert.ok(l.plot.top < l.window[1] && l.canvas.top < l.window[1], 'both in the first screen');
                                assert.ok(l.canvas.width >= 0.5 * l.window[0], `canvas ${l.canvas.width} px wide`);
                            } else {
                                assert.ok(l.plot.top >= l.canvas.bottom, 'the plots under the canvas');
                                assert.ok(l.controls.top - l.under.bottom < 20, 'the run controls next to the canvas');
                            }
                            assert.deepEqual(await page.errors(), []);
                            await page.close();
                        });
                    }
                });
            }
        });
    }
});
