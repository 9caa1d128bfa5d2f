// The lab under each page: slow motion and the page's step caps through the
// time seam (a test clock, no timing), the structure view's colours against
// the stretch the trace gives, the plots drawing the page's measurements,
// and the exports.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const {after, before, it} = require('node:test');
const {PNG} = require('pngjs');
const h = require('./lib/harness');

const pages = [
    // rate: the program's clock steps per real second; cap: a frame's most.
    {name: 'flag.html', rate: 200, cap: 20, charts: 6, scene: 'flag', options: []},
    {name: 'glider.html', rate: 100, cap: 10, charts: 5, scene: 'glider', options: ['--terrain', h.shippedTerrain]},
];

function native(args)
{
    return execFileSync(h.simbench, args, {encoding: 'utf8', maxBuffer: 1 << 26});
}

// Positions by particle number from trace() text.
function positions(trace)
{
    return trace.trim().split('\n').slice(1).map((row) => row.split(',').slice(2, 5).map(Number));
}

function distance(a, b)
{
    return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// A PNG's size; pngjs throws unless the chunks' CRCs hold and the image
// data inflates and unfilters to the size the header says.
function parsePng(bytes)
{
    assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], 'PNG signature');
    const png = PNG.sync.read(bytes);
    return {width: png.width, height: png.height};
}

h.forEachEngine('the lab', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    for (const p of pages) {
        it(`${p.name}: at 1/k speed, T ms of the test clock give T·rate/(1000·k) clock steps, at most ${p.cap} a frame, with unchanged bits`, async () => {
            const page = await h.openPage(browser, p.name);
            const result = await page.evaluate((cap) => {
                const demo = window.particleDemo;
                demo.pause();
                demo.reset();
                demo.resume();
                const counts = {};
                // Everything in one task: no animation frame runs in between.
                let now = 0;
                demo.testClock(now);
                for (const k of [1, 2, 4, 8, 16]) {
                    // A new speed restarts the clock, here at the test clock's now.
                    const taken = demo.set('speed', String(k));
                    let steps = 0;
                    // 50 ms a frame stays within a frame's cap.
                    for (let t = 0; t < 4000; t += 50) {
                        now += 50;
                        demo.testClock(now);
                        steps += demo.runDue();
                    }
                    counts[k] = {taken, steps};
                }
                // A long frame: the clock hands out at most the cap.
                demo.set('speed', '1');
                demo.testClock(now + 10000);
                const longFrame = demo.runDue();
                demo.pause();
                demo.testClock(-1);
                return {counts, longFrame, steps: demo.stepCount(), trace: demo.trace()};
            }, p.cap);
            for (const k of [1, 2, 4, 8, 16]) {
                assert.equal(result.counts[k].taken, true, `speed ${k} taken`);
                assert.equal(result.counts[k].steps, 4000 * p.rate / (1000 * k), `steps at 1/${k}`);
            }
            assert.equal(result.longFrame, p.cap, 'a frame runs at most the page cap');
            assert.deepEqual(result.trace.split('\n').slice(1, -1), h.nativeRows(p.scene, result.steps, p.options),
                             'slow motion leaves the bits as they are');
            assert.deepEqual(await page.errors(), []);
            await page.close();
        });

        it(`${p.name}: plots, one per quantity, draw the retained window; the exported CSV and PNG parse`, async () => {
            const page = await h.openPage(browser, p.name);
            const result = await page.evaluate(() => {
                const demo = window.particleDemo;
                demo.pause();
                demo.reset();
                demo.advance(120);
                demo.lab.refresh();
                return {charts: demo.lab.charts(), csv: demo.lab.csv(), png: demo.lab.png(),
                        plots: document.querySelectorAll('#plots .plot canvas').length, step: demo.stepCount()};
            });
            assert.equal(result.charts.length, p.charts);
            assert.equal(result.plots, p.charts, 'a canvas per chart');
            assert.equal(result.csv, native(['metrics', p.scene, '120', '1', ...p.options]), 'the CSV is simbench metrics');
            // The newest row of the CSV is what each chart's series end with.
            const lines = result.csv.trim().split('\n');
            const header = lines[0].split(',');
            const last = lines[lines.length - 1].split(',');
            for (const chart of result.charts) {
                assert.equal(chart.points, 121, `${chart.metric}: a point per step`);
                assert.ok(chart.unit !== undefined);
                chart.columns.forEach((column, k) => {
                    const cell = last[header.indexOf(column)];
                    assert.equal(chart.last[k], cell === '' ? null : Number(cell), `${column} at step 120`);
                });
            }
            const png = parsePng(Buffer.from(result.png.slice(result.png.indexOf(',') + 1), 'base64'));
            assert.deepEqual([png.width, png.height], [320, 240]);

            // Running, the plots follow the clock (no timing: whatever the pace).
            await page.evaluate(() => window.particleDemo.resume());
            await h.waitFor(page, () => window.particleDemo.lab.charts()[0].points > 121);
            assert.deepEqual(await page.errors(), []);
            await page.close();
        });
    }

    it('flag.html: the structure view draws a stretched link red where the trace says it is stretched, one at rest grey', async () => {
        const size = '1200x900';
        const page = await h.openPage(browser, 'flag.html', {size});
        const rest = positions(await page.evaluate(() => {
            window.particleDemo.pause();
            window.particleDemo.reset();
            return window.particleDemo.trace();
        }));
        const steps = 150;
        await h.stepsFromReset(page, steps);
        const now = positions(await page.evaluate(() => window.particleDemo.trace()));
        // The Verlet flag's particles come first; its structural links join
        // the nearest neighbours of the flat flag at step 0.
        const flag = rest.slice(0, rest.length / 2);
        let spacing = Infinity;
        for (let i = 1; i < flag.length; ++i) {
            spacing = Math.min(spacing, distance(flag[0], flag[i]) || Infinity);
        }
        const links = [];
        for (let i = 0; i < flag.length; ++i) {
            for (let j = i + 1; j < flag.length; ++j) {
                const r = distance(flag[i], flag[j]);
                if (r < spacing * 1.01) {
                    links.push({i, j, stretch: distance(now[i], now[j]) / r - 1});
                }
            }
        }
        const midpoint = (l) => now[l.i].map((v, c) => (v + now[l.j][c]) / 2);
        const probe = (points, structure) => page.evaluate((pts, on) => {
            const box = document.getElementById('structure');
            if (box.checked !== on) {
                box.click();
            }
            window.particleDemo.draw();
            const view = document.getElementById('view');
            const copy = document.createElement('canvas');
            copy.width = view.width;
            copy.height = view.height;
            const context = copy.getContext('2d');
            context.drawImage(view, 0, 0);
            return pts.map((point) => {
                const [x, y] = window.particleDemo.project(...point).map(Math.round);
                return [...context.getImageData(x - 1, y - 1, 3, 3).data];
            });
        }, points, structure);
        const pixels = (data) => Array.from({length: data.length / 4}, (_, k) => data.slice(4 * k, 4 * k + 3));
        const red = ([r, g, b]) => r > 220 && g < 60 && b < 60;
        const grey = ([r, g, b]) => Math.min(r, g, b) > 150 && Math.max(r, g, b) - Math.min(r, g, b) < 60;

        // Well stretched, and at rest, away from the pole's anchored particles.
        const candidates = links.filter((l) => l.i > 20 && l.j > 20);
        const stretched = candidates.reduce((a, b) => (b.stretch > a.stretch ? b : a));
        const atRest = candidates.reduce((a, b) => (Math.abs(b.stretch) < Math.abs(a.stretch) ? b : a));
        assert.ok(stretched.stretch > 0.1, `a link stretched by ${stretched.stretch}`);
        assert.ok(Math.abs(atRest.stretch) < 0.002, `a link at rest: ${atRest.stretch}`);
        const [onStretched, onRest] = await probe([midpoint(stretched), midpoint(atRest)], true);
        assert.ok(pixels(onStretched).some(red), `stretched link drawn red: ${onStretched}`);
        assert.ok(pixels(onRest).some(grey) && !pixels(onRest).some(red), `link at rest drawn grey: ${onRest}`);
        const [offStretched] = await probe([midpoint(stretched)], false);
        assert.ok(!pixels(offStretched).some(red), `no red there without the structure view: ${offStretched}`);
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});
