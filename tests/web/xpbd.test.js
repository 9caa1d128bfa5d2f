// The flag page's third flag: its switch starts a new run with the XPBD
// flag numbered on after flags A and B, bit for bit simbench's flag scene
// with xpbd=1 (and, renumbered, its flag-xpbd scene); its sliders are the
// same settings as simbench's; switched off, the page is the desktop's. The
// Experiments panel gives simbench's reduced CSV, byte for byte.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

h.forEachEngine('third flag', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    it('the switch starts a new run with the XPBD flag; off again, the desktop bits', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await h.stepsFromReset(page, 30);
        await page.click('#xpbd');
        assert.equal(await page.evaluate(() => window.particleDemo.stepCount()), 0, 'a new run at step 0');
        assert.match(await h.text(page, 'xpbd-value'), /on/);
        assert.match(await h.text(page, 'caption'), /^Three identical flags/);
        for (const n of [0, 120]) {
            await h.stepsFromReset(page, n);
            const rows = await h.pageRows(page);
            assert.equal(rows.length, 819);
            assert.deepEqual(rows, h.nativeRows('flag', n, ['--set', 'xpbd=1']), `step ${n}`);
            assert.deepEqual(h.renumberedRows(rows, 546), h.nativeRows('flag-xpbd', n), `flag-xpbd at step ${n}`);
        }
        await page.click('#xpbd');
        assert.equal(await page.evaluate(() => window.particleDemo.stepCount()), 0);
        assert.match(await h.text(page, 'caption'), /^Two identical flags/);
        await h.stepsFromReset(page, 120);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 120));
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('the order is a choice of list or colours; list order has the bits it had before', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await h.stepsFromReset(page, 0);
        await page.click('#xpbd');
        const shown = await page.evaluate(() => {
            const select = document.getElementById('order');
            const names = Array.from(select.options).map((o) => o.value);
            const before = document.getElementById('order-value').textContent;
            select.value = 'list';
            select.dispatchEvent(new Event('change', {bubbles: true}));
            return {names, before, after: document.getElementById('order-value').textContent};
        });
        assert.deepEqual(shown, {names: ['list', 'colours'], before: 'colours', after: 'list'});
        assert.equal(await page.evaluate(() => window.particleDemo.set('order', 'colors')), false, 'a name it has');
        await h.stepsFromReset(page, 80);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 80, ['--set', 'xpbd=1', '--set', 'order=list']));
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('the compliance slider picks a literal value; substeps and iterations', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await h.stepsFromReset(page, 0);
        await page.click('#xpbd');
        const shown = await page.evaluate(() => {
            const set = (id, value) => {
                const input = document.getElementById(id);
                input.value = String(value);
                input.dispatchEvent(new Event('input', {bubbles: true}));
                return document.getElementById(`${id}-value`).textContent;
            };
            return [set('compliance', 3), set('substeps', 2), set('iterations', 7), set('compliance', 0)];
        });
        assert.deepEqual(shown, ['1e-5 m/N', '2', '7', '0 (rigid) m/N']);
        await page.evaluate(() => {
            const input = document.getElementById('compliance');
            input.value = '3';
            input.dispatchEvent(new Event('input', {bubbles: true}));
        });
        await h.stepsFromReset(page, 80);
        const extra = ['--set', 'xpbd=1', '--set', 'compliance=1e-5', '--set', 'substeps=2', '--set', 'iterations=7'];
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 80, extra));
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('the Experiments panel runs a reduced experiment in slices; its CSV is simbench\'s', async () => {
        const page = await h.openPage(browser, 'flag.html');
        const native = execFileSync(h.simbench, ['experiment', 'stiffness-limit', '--reduced'], {encoding: 'utf8'});
        await page.evaluate(() => { document.getElementById('experiment-name').value = 'stiffness-limit'; });
        await page.click('#experiment-run');
        await h.waitFor(page, () => document.getElementById('experiment-status').textContent.endsWith('done'));
        assert.equal(await h.text(page, 'experiment-csv'), native);
        const drawn = await page.evaluate(() => ({
            progress: document.getElementById('experiment-progress').value,
            lines: Number(document.getElementById('experiment-plot').getAttribute('data-series')),
            chart: document.querySelectorAll('#experiment-plot canvas').length,
        }));
        assert.deepEqual(drawn, {progress: 1, lines: 3, chart: 1}, 'the springs, XPBD and VBD, in one chart');
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});
