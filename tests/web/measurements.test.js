// What the pages measure and hash is simbench's, in every engine: the
// metrics CSV of the retained window and the run hash equal `simbench
// metrics` and `simbench hash` for the same run, steered or with a setting
// moved mid-run.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

const terrain = ['--terrain', h.shippedTerrain];

function native(args)
{
    return execFileSync(h.simbench, args, {encoding: 'utf8', maxBuffer: 1 << 26});
}

h.forEachEngine('measurements and run hash as simbench', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    it('flag page: a slider moved mid-run, then metrics and hash', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await h.stepsFromReset(page, 30);
        const result = await page.evaluate(() => {
            const demo = window.particleDemo;
            const taken = demo.set('stiffness', '800');
            demo.advance(70);
            return {taken, shown: document.getElementById('stiffness-value').textContent,
                    hash: demo.hash(), metrics: demo.metrics(10, 20)};
        });
        assert.equal(result.taken, true);
        assert.match(result.shown, /^800 /, 'the slider shows the value set');
        const set = ['--set', '30:stiffness=800'];
        assert.equal(result.metrics, native(['metrics', 'flag', '100', '10', '--from', '20', ...set]));
        assert.equal(result.hash, native(['hash', 'flag', '100', ...set]).trim());
        assert.notEqual(result.hash, native(['hash', 'flag', '100']).trim(), 'the setting changed the run');
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('glider page: four presses of Down, then metrics and hash', async () => {
        const page = await h.openPage(browser, 'glider.html');
        await h.stepsFromReset(page, 0);
        const result = await page.evaluate(() => {
            const demo = window.particleDemo;
            for (let k = 0; k < 4; ++k) {
                document.getElementById('key-down').click();
            }
            demo.advance(300);
            return {hash: demo.hash(), metrics: demo.metrics(25, 0)};
        });
        const keys = ['--keys', '0:DDDD'];
        assert.equal(result.metrics, native(['metrics', 'glider', '300', '25', ...terrain, ...keys]));
        assert.equal(result.hash, native(['hash', 'glider', '300', ...terrain, ...keys]).trim());
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});
