// A page's run, rewound and shared, has simbench's bits in every engine:
// seeking back and forth gives the rows of `simbench trace` with the same
// inputs (key presses, a slider moved mid-run), an input after seeking back
// cuts the run there, and a run link opened in a fresh page replays to the
// hash that `simbench hash --run` gives for the saved run.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

const terrain = ['--terrain', h.shippedTerrain];

// simbench's --set and --keys for the inputs up to step n (it refuses
// inputs beyond the steps it runs).
function setsUpTo(sets, n)
{
    return sets.filter(([step]) => step <= n).flatMap(([step, text]) => ['--set', `${step}:${text}`]);
}

function keysUpTo(keys, n)
{
    const entries = keys.filter(([step]) => step <= n).map(([step, letters]) => `${step}:${letters}`);
    return entries.length ? ['--keys', entries.join(',')] : [];
}

// Seeks to each step and returns the page's rows there.
async function rowsAfterSeeks(page, steps)
{
    const rows = [];
    for (const n of steps) {
        const step = await page.evaluate((s) => { window.particleDemo.seek(s); return window.particleDemo.stepCount(); }, n);
        assert.equal(step, n);
        rows.push(await h.pageRows(page));
    }
    return rows;
}

h.forEachEngine('runs rewound and shared', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    it('flag page: seeks across slider changes, a cut run, and its link', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await page.evaluate(() => {
            const demo = window.particleDemo;
            demo.pause();
            demo.reset();
            demo.advance(40);
            demo.set('stiffness', '800');
            demo.advance(60);
            demo.set('wind', '0.35');
            demo.advance(100);
        });
        const sets = [[40, 'stiffness=800'], [100, 'wind=0.35']];
        const steps = [150, 30, 199, 100, 0, 200, 250];
        const rows = await rowsAfterSeeks(page, steps);
        steps.forEach((n, k) => {
            assert.deepEqual(rows[k], h.nativeRows('flag', n, setsUpTo(sets, n)), `after seeking to ${n}`);
        });
        await page.evaluate(() => window.particleDemo.stepBack());
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 249, setsUpTo(sets, 249)), 'one step back from 250');

        // An input behind the run's end cuts the run there.
        const cut = await page.evaluate(() => {
            const demo = window.particleDemo;
            demo.seek(120);
            demo.set('passes', '20');
            const end = demo.runEnd();
            demo.advance(30);
            return {end, hash: demo.hash(), text: demo.runText(), link: demo.runLink()};
        });
        assert.equal(cut.end, 120);
        const changed = setsUpTo([...sets, [120, 'passes=20']], 150);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 150, changed));
        assert.equal(cut.hash, h.native(['hash', 'flag', '150', ...changed]).trim());
        assert.equal(h.native(['hash', '--run', h.savedRun(cut.text)]).trim(), cut.hash, 'simbench hash --run');
        assert.match(cut.link, /#run=run%202%0Aprogram%20flag%0A/);
        assert.deepEqual(await page.errors(), []);
        await page.close();

        const opened = await h.openRunLink(browser, cut.link, 150);
        assert.equal(await opened.evaluate(() => window.particleDemo.hash()), cut.hash);
        assert.equal(await h.text(opened, 'run-hash'), cut.hash);
        assert.equal(await opened.evaluate(() => window.particleDemo.runText()), cut.text);
        assert.deepEqual(await opened.errors(), []);
        await opened.close();
    });

    it('flag page: the third flag\'s switch starts a new run, which seeks and saves with it', async () => {
        const page = await h.openPage(browser, 'flag.html');
        const run = await page.evaluate(() => {
            const demo = window.particleDemo;
            demo.pause();
            demo.advance(30);
            document.getElementById('xpbd').click();
            const started = {step: demo.stepCount(), end: demo.runEnd()};
            demo.advance(80);
            demo.seek(35);
            return {started, text: demo.runText(), hash: demo.hash()};
        });
        assert.deepEqual(run.started, {step: 0, end: 0});
        assert.match(run.text, /\nsetting xpbd 1\n/);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 35, ['--set', 'xpbd=1']));
        assert.equal(h.native(['hash', '--run', h.savedRun(run.text)]).trim(), run.hash);
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('flag page: a run over a terrain is refused without asking for a file, the page running on', async () => {
        const page = await h.openPage(browser, 'flag.html');
        const text = `run 1\nprogram flag\nterrain file ${'ab'.repeat(32)} 1000\nat 10\nend 10\n`;
        const result = await page.evaluate((run) => {
            const demo = window.particleDemo;
            demo.pause();
            demo.reset();
            demo.advance(25);
            const hash = demo.hash();
            const opened = demo.openRun(run);
            return {opened, hash, after: demo.hash(), step: demo.stepCount(),
                    asked: !document.getElementById('run-terrain-ask').hidden,
                    message: document.getElementById('run-message').textContent};
        }, text);
        const reason = "line 3: the flag program has no terrain: expected 'terrain none'";
        assert.equal(result.opened, `This run cannot be opened: ${reason}`);
        assert.equal(result.message, result.opened);
        assert.deepEqual([result.asked, result.step, result.after], [false, 25, result.hash]);
        assert.equal(h.nativeRefusal(h.savedRun(text)), reason, 'simbench says the same');
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('glider page: seeks across key presses, and a link of its run', async () => {
        const page = await h.openPage(browser, 'glider.html');
        const run = await page.evaluate(() => {
            const demo = window.particleDemo;
            demo.pause();
            demo.reset();
            for (let k = 0; k < 4; ++k) {
                document.getElementById('key-down').click();
            }
            demo.advance(120);
            document.getElementById('key-left').click();
            document.getElementById('key-up').click();
            demo.advance(180);
            return {hash: demo.hash(), link: demo.runLink(), text: demo.runText()};
        });
        const presses = [[0, 'DDDD'], [120, 'LU']];
        const keys = [...terrain, ...keysUpTo(presses, 300)];
        const steps = [121, 119, 120, 0, 299, 300];
        const rows = await rowsAfterSeeks(page, steps);
        steps.forEach((n, k) => {
            const native = h.nativeRows('glider', n, [...terrain, ...keysUpTo(presses, n)]);
            assert.deepEqual(rows[k], native, `after seeking to ${n}`);
        });
        assert.match(run.text, /^run 2\nprogram glider\nterrain shipped\n/);
        assert.equal(run.hash, h.native(['hash', 'glider', '300', ...keys]).trim());
        assert.equal(h.native(['hash', '--run', h.savedRun(run.text), ...terrain]).trim(), run.hash);
        await page.close();

        const opened = await h.openRunLink(browser, run.link, 300);
        assert.equal(await opened.evaluate(() => window.particleDemo.hash()), run.hash);
        assert.deepEqual(await opened.errors(), []);
        await opened.close();
    });

    it('glider page: a run over a user\'s terrain asks for that file and refuses another', async () => {
        const jpegs = h.testJpegs();
        const page = await h.openPage(browser, 'glider.html');
        await page.uploadFile('#terrain-file', path.join(jpegs, 'ramp.jpg'));
        await h.waitFor(page, () => window.particleDemo.terrainSource() === 'file');
        const run = await page.evaluate(() => {
            const demo = window.particleDemo;
            demo.pause();
            document.getElementById('key-right').click();
            demo.advance(50);
            return {hash: demo.hash(), link: demo.runLink(), text: demo.runText(), step: demo.stepCount()};
        });
        assert.match(run.text, /\nterrain file [0-9a-f]{64} \d+\n/);
        await page.close();

        const opened = await browser.newPage();
        await opened.goto(run.link);
        await h.waitFor(opened, () => window.particleDemo && !document.getElementById('run-terrain-ask').hidden);
        await opened.uploadFile('#run-terrain', path.join(jpegs, 'colour.jpg'));
        await h.waitFor(opened, () => /not the run's terrain/.test(document.getElementById('run-message').textContent));
        assert.equal(await opened.evaluate(() => window.particleDemo.terrainSource()), 'shipped');
        await opened.uploadFile('#run-terrain', path.join(jpegs, 'ramp.jpg'));
        await h.waitFor(opened, (n) => !window.particleDemo.replaying() && window.particleDemo.stepCount() === n,
                        {}, run.step);
        assert.equal(await opened.evaluate(() => window.particleDemo.hash()), run.hash);
        const file = h.savedRun(run.text);
        assert.equal(h.native(['hash', '--run', file, '--terrain', path.join(jpegs, 'ramp.jpg')]).trim(), run.hash);
        await opened.close();
    });
});
