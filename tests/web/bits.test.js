// The pages step the desktop's own models: after pause, reset and advance
// their trace() rows are the native simbench trace's, bit for bit, for the
// flag and for the glider over its shipped terrain, steered by real key
// presses too; the status line is the native formatting of the step shown.
'use strict';

const assert = require('node:assert/strict');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

const terrain = ['--terrain', h.shippedTerrain];

h.forEachEngine('same bits as the desktop', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    it('flag page: rows of steps 0, 1 and 150 equal simbench trace flag', async () => {
        const page = await h.openPage(browser, 'flag.html');
        for (const n of [0, 1, 150]) {
            assert.equal(await h.stepsFromReset(page, n), true);
            assert.equal(await page.evaluate(() => window.particleDemo.stepCount()), n);
            const rows = await h.pageRows(page);
            assert.equal(rows.length, 546);
            assert.deepEqual(rows, h.nativeRows('flag', n), `step ${n}`);
        }
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('glider page over the shipped terrain: rows and status line equal simbench', async () => {
        const page = await h.openPage(browser, 'glider.html');
        assert.equal(await page.evaluate(() => window.particleDemo.terrainSource()), 'shipped');
        for (const n of [0, 1, 700]) {
            await h.stepsFromReset(page, n);
            assert.deepEqual(await h.pageRows(page), h.nativeRows('glider', n, terrain), `step ${n}`);
            assert.equal(await h.text(page, 'status'), h.nativeStatus(n, terrain));
        }
        // On a canvas narrower than the line, the line wraps instead of being cut.
        const fits = await page.evaluate(() => {
            const e = document.getElementById('status');
            return e.scrollWidth <= e.clientWidth && e.clientHeight > 0;
        });
        assert.ok(fits, 'the status line is cut off');
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('advance does nothing while running; reset keeps the running state', async () => {
        const page = await h.openPage(browser, 'glider.html');
        const result = await page.evaluate(() => {
            const demo = window.particleDemo;
            demo.resume();
            const refused = demo.advance(5);
            demo.reset();
            const running = !demo.paused();
            demo.pause();
            demo.reset();
            return {refused, running, paused: demo.paused(), step: demo.stepCount()};
        });
        assert.deepEqual(result, {refused: false, running: true, paused: true, step: 0});
        await page.close();
    });

    // Keys pressed while paused act before the next step, as --keys 0:...
    const keyCases = [
        {keys: 'DDDD', presses: ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown'], steps: 300},
        {keys: 'LLUR', presses: ['ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowRight'], steps: 300},
    ];
    for (const c of keyCases) {
        it(`glider page: key presses ${c.presses.join(' ')} give simbench --keys 0:${c.keys}`, async () => {
            const page = await h.openPage(browser, 'glider.html');
            await h.stepsFromReset(page, 0);
            await page.click('#view');
            for (const key of c.presses) {
                await page.press(key);
            }
            await page.evaluate((n) => window.particleDemo.advance(n), c.steps);
            const keys = ['--keys', `0:${c.keys}`];
            const native = h.nativeRows('glider', c.steps, [...terrain, ...keys]);
            assert.notDeepEqual(native, h.nativeRows('glider', c.steps, terrain), 'the keys change the flight');
            assert.deepEqual(await h.pageRows(page), native);
            assert.equal(await h.text(page, 'status'), h.nativeStatus(c.steps, [...terrain, ...keys]));
            assert.deepEqual(await page.errors(), []);
            await page.close();
        });
    }

    it('glider page: F1 in flight puts the glider back as the desktop does, not as reset', async () => {
        const page = await h.openPage(browser, 'glider.html');
        await h.stepsFromReset(page, 0);
        await page.click('#view');
        await page.press('ArrowLeft');
        await page.evaluate(() => window.particleDemo.advance(400));
        await page.press('F1');
        await page.evaluate(() => window.particleDemo.advance(100));
        // The page counts on from the reset; F1 does not restart the count.
        assert.equal(await page.evaluate(() => window.particleDemo.stepCount()), 500);
        const keys = ['--keys', '0:L,400:F'];
        assert.deepEqual(await h.pageRows(page), h.nativeRows('glider', 500, [...terrain, ...keys]));
        assert.equal(await h.text(page, 'status'), h.nativeStatus(500, [...terrain, ...keys]));
        await page.close();
    });

    it('glider page: the touch buttons do what the keys do', async () => {
        const page = await h.openPage(browser, 'glider.html');
        await h.stepsFromReset(page, 0);
        for (const id of ['key-down', 'key-down', 'key-left', 'key-up', 'key-right', 'key-left']) {
            await page.click(`#${id}`);
        }
        await page.evaluate(() => window.particleDemo.advance(200));
        await page.click('#key-f1');
        await page.evaluate(() => window.particleDemo.advance(50));
        const keys = ['--keys', '0:DDLURL,200:F'];
        assert.deepEqual(await h.pageRows(page), h.nativeRows('glider', 250, [...terrain, ...keys]));
        await page.close();
    });

    it('Escape and letters change nothing and print nothing on the page', async () => {
        const page = await h.openPage(browser, 'glider.html');
        await h.stepsFromReset(page, 0);
        await page.click('#view');
        const logged = (await page.consoleMessages()).length;
        for (const key of ['Escape', 'a', 'F2']) {
            await page.press(key);
        }
        await page.evaluate(() => window.particleDemo.advance(100));
        assert.deepEqual(await h.pageRows(page), h.nativeRows('glider', 100, terrain));
        assert.deepEqual((await page.consoleMessages()).slice(logged), []);
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});
