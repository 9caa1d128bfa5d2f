// The flag page's fourth flag: its switch starts a new run with the VBD flag
// numbered on after the flags before it, bit for bit simbench's flag scene
// with vbd=1 (and, renumbered, its flag-vbd scene); its iterations are the
// same setting as simbench's; the Experiments panel solves one implicit
// step with it and with XPBD.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

h.forEachEngine('fourth flag', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    it('the switch starts a new run with the VBD flag, after the XPBD flag when both are on', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await h.stepsFromReset(page, 30);
        await page.click('#vbd');
        assert.equal(await page.evaluate(() => window.particleDemo.stepCount()), 0, 'a new run at step 0');
        assert.match(await h.text(page, 'vbd-value'), /on/);
        assert.match(await h.text(page, 'caption'), /^Three identical flags/);
        for (const n of [0, 120]) {
            await h.stepsFromReset(page, n);
            const rows = await h.pageRows(page);
            assert.equal(rows.length, 819);
            assert.deepEqual(rows, h.nativeRows('flag', n, ['--set', 'vbd=1']), `step ${n}`);
            assert.deepEqual(h.renumberedRows(rows, 546), h.nativeRows('flag-vbd', n), `flag-vbd at step ${n}`);
        }
        await page.click('#xpbd');
        assert.match(await h.text(page, 'caption'), /^Four identical flags/);
        await h.stepsFromReset(page, 60);
        const four = await h.pageRows(page);
        assert.equal(four.length, 1092);
        assert.deepEqual(four, h.nativeRows('flag', 60, ['--set', 'xpbd=1', '--set', 'vbd=1']));
        assert.deepEqual(h.renumberedRows(four, 819), h.nativeRows('flag-vbd', 60), 'numbered after the XPBD flag');
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('the iterations slider is simbench\'s vbd-iterations', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await h.stepsFromReset(page, 0);
        await page.click('#vbd');
        const shown = await page.evaluate(() => {
            const input = document.getElementById('vbd-iterations');
            input.value = '7';
            input.dispatchEvent(new Event('input', {bubbles: true}));
            return document.getElementById('vbd-iterations-value').textContent;
        });
        assert.equal(shown, '7');
        await h.stepsFromReset(page, 80);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 80, ['--set', 'vbd=1', '--set', 'vbd-iterations=7']));
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('the Experiments panel solves one implicit step two ways: simbench\'s CSV, a line per solver, the reading', async () => {
        const page = await h.openPage(browser, 'flag.html');
        const native = execFileSync(h.simbench, ['experiment', 'convergence', '--reduced'], {encoding: 'utf8'});
        await page.evaluate(() => {
            document.getElementById('experiment-name').value = 'convergence';
            document.getElementById('experiment-run').click();
        });
        await h.waitFor(page, () => /done/.test(document.getElementById('experiment-status').textContent),
                        {timeout: 120000, polling: 250});
        await h.waitFor(page, () => document.getElementById('experiment-plot').hasAttribute('data-ranges'));
        assert.equal(await h.text(page, 'experiment-csv'), native);
        const panel = await page.evaluate(() => ({
            methods: JSON.parse(calls.demo_cloth_methods_json()),
            legend: [...document.querySelectorAll('#experiment-plot .u-legend .u-series')].slice(1).map((s) => ({
                label: s.querySelector('.u-label').textContent,
                colour: getComputedStyle(s.querySelector('.u-marker')).borderLeftColor,
            })),
            table: [...document.querySelectorAll('#experiment-table tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
            text: document.getElementById('experiment-table').textContent,
        }));
        assert.deepEqual(panel.legend.map((s) => s.label), ['newton', 'xpbd', 'vbd']);
        const rgb = (hex) => `rgb(${[1, 3, 5].map((k) => parseInt(hex.slice(k, k + 2), 16)).join(', ')})`;
        for (const s of panel.legend.slice(1)) {
            assert.equal(s.colour, rgb(panel.methods.find((m) => m.method === s.label).colour), `${s.label} in its colour`);
        }
        // Rows at 1, 2, 5, 10 ... iterations, each residual in newtons.
        assert.deepEqual(panel.table.slice(1, 4).map((row) => row[0]), ['1', '2', '5']);
        assert.ok(panel.table.slice(1).every((row) => row.slice(1).every((cell) => cell === '' || / N$/.test(cell))));
        assert.match(panel.text, /XPBD's levels off/);
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});
