// The flag page's controls: each slider changes the motion at once and
// shows its value; "defaults" and reset bring back the desktop's bits.
'use strict';

const assert = require('node:assert/strict');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

// Sets a range input as a person does: the value (a logarithmic slider's
// position of that literal value), then the input event.
async function slide(page, id, value)
{
    await page.evaluate((i, v) => {
        const input = document.getElementById(i);
        const stops = input.getAttribute('data-values');
        input.value = String(stops ? stops.split(' ').indexOf(String(v)) : v);
        input.dispatchEvent(new Event('input', {bubbles: true}));
    }, id, value);
    return h.text(page, `${id}-value`);
}

h.forEachEngine('flag controls', (engine) => {
    let browser;
    let page;
    let native;
    before(async () => {
        browser = await h.launchBrowser(engine);
        page = await h.openPage(browser, 'flag.html');
        native = h.nativeRows('flag', 200);
    });
    after(async () => { await browser?.close(); });

    const sliders = [
        {id: 'wind', value: 2, shows: /^2(\.0+)?\b/, flag: 'both'},
        {id: 'passes', value: 10, shows: /^10\b/, flag: 'links'},
        {id: 'stiffness', value: 1500, shows: /^1500\b/, flag: 'springs'},
    ];
    for (const s of sliders) {
        it(`${s.id} at ${s.value} shows its value and changes the motion of the flag it acts on`, async () => {
            await page.click('#defaults');
            assert.match(await slide(page, s.id, s.value), s.shows);
            await h.stepsFromReset(page, 200);
            const rows = await h.pageRows(page);
            // Flag A (links, Verlet) has particles 0-272, flag B (springs) 273-545.
            const changed = (from, to) => rows.slice(from, to).some((row, k) => row !== native[from + k]);
            assert.equal(changed(0, 273), s.flag !== 'springs', 'flag A');
            assert.equal(changed(273, 546), s.flag !== 'links', 'flag B');
        });
    }

    it('a slider acts on the running scene, at once', async () => {
        await page.click('#defaults');
        await h.stepsFromReset(page, 100);
        await slide(page, 'wind', 0);
        await page.evaluate(() => window.particleDemo.advance(1));
        const still = await h.pageRows(page);
        await page.click('#defaults');
        await h.stepsFromReset(page, 101);
        assert.notDeepEqual(still, await h.pageRows(page));
    });

    it('defaults and reset restore the desktop bits', async () => {
        await slide(page, 'wind', 0.5);
        await slide(page, 'passes', 3);
        await slide(page, 'stiffness', 200);
        await page.click('#defaults');
        const shown = await page.evaluate(() => ['wind', 'passes', 'stiffness'].map((id) => {
            const input = document.getElementById(id);
            const stops = input.getAttribute('data-values');
            return [stops ? stops.split(' ')[Number(input.value)] : input.value,
                    document.getElementById(`${id}-value`).textContent];
        }));
        assert.deepEqual(shown.map(([v]) => Number(v)), [1, 55, 500]);
        await h.stepsFromReset(page, 200);
        assert.deepEqual(await h.pageRows(page), native);
    });

    it('pause, one step and reset buttons', async () => {
        await page.evaluate(() => window.particleDemo.resume());
        await page.click('#pause');
        assert.equal(await page.evaluate(() => window.particleDemo.paused()), true);
        assert.equal((await h.text(page, 'pause')).trim(), 'Resume');
        await page.click('#reset');
        await page.click('#step');
        await page.click('#step');
        assert.equal(await page.evaluate(() => window.particleDemo.stepCount()), 2);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 2));
        await page.click('#pause');
        assert.equal(await page.evaluate(() => window.particleDemo.paused()), false);
        assert.equal((await h.text(page, 'pause')).trim(), 'Pause');
        assert.deepEqual(await page.errors(), []);
    });
});
