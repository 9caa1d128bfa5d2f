// Phones and screens: in a 390 x 844 viewport at a device pixel ratio of 2,
// as on a phone, each page's canvas fits the width in device pixels, nothing
// scrolls sideways, every control lies within reach, and a drag turns the
// camera by its length in CSS pixels, as on a desktop. (The picture at
// ratio 2 against the desktop's at twice the size: picture.test.js.)
// Screenshots go to PICTURE_DIR (default build/web-pictures).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

const outDir = process.env.PICTURE_DIR || path.join(h.nativeBuild, 'web-pictures');
const phone = {width: 390, height: 844, ratio: 2};

function layout()
{
    const root = document.documentElement;
    const canvas = document.getElementById('view');
    const box = canvas.getBoundingClientRect();
    const rect = (e) => {
        const r = e.getBoundingClientRect();
        return {id: e.id || e.textContent.trim() || e.type, left: r.left, right: r.right, width: r.width, height: r.height};
    };
    return {
        ratio: window.devicePixelRatio,
        // What the page may use: the window less a scroll bar, which a
        // desktop engine draws beside a page taller than the window.
        window: window.innerWidth,
        viewport: root.clientWidth,
        scrollWidth: root.scrollWidth,
        canvas: {left: box.left, right: box.right, width: box.width, height: box.height,
                 pixels: [canvas.width, canvas.height]},
        // Those shown now (not the Stop of a replay that is not running).
        controls: [...document.querySelectorAll('button, input, select, a')].filter((e) => !e.closest('[hidden]')).map(rect),
    };
}

h.forEachEngine('phones and screens', (engine) => {
    let browser;
    before(async () => {
        browser = await h.launchBrowser(engine, phone);
        fs.mkdirSync(outDir, {recursive: true});
    });
    after(async () => { await browser?.close(); });

    for (const name of ['flag.html', 'glider.html']) {
        it(`${name} at 390 x 844, ratio 2: the canvas fits the width, nothing scrolls sideways, every control in reach`, async () => {
            const page = await h.openPage(browser, name, {size: null});
            const l = await page.evaluate(layout);
            fs.writeFileSync(path.join(outDir, `${path.basename(name, '.html')}-${engine}-phone.png`), await page.screenshot());
            assert.equal(l.ratio, 2);
            assert.equal(l.window, phone.width);
            assert.ok(l.scrollWidth <= l.viewport, `the page is ${l.scrollWidth} pixels wide`);
            assert.ok(l.canvas.left >= 0 && l.canvas.right <= l.viewport, `canvas from ${l.canvas.left} to ${l.canvas.right}`);
            assert.ok(l.canvas.width >= 0.9 * (phone.width - 16), `canvas ${l.canvas.width} wide`);
            assert.deepEqual(l.canvas.pixels, [Math.round(l.canvas.width * 2), Math.round(l.canvas.height * 2)]);
            for (const c of l.controls) {
                assert.ok(c.left >= 0 && c.right <= l.viewport, `${c.id} from ${c.left} to ${c.right}`);
                assert.ok(c.width > 0 && c.height > 0, `${c.id} has no size`);
            }
            assert.deepEqual(await page.errors(), []);
            await page.close();
        });
    }

    it('a drag turns the camera by its length in CSS pixels, 4 per degree, with a mouse and (where there is touch) a finger', async () => {
        const page = await h.openPage(browser, 'flag.html', {size: null});
        await page.evaluate(() => window.particleDemo.pause());
        const [cx, cy] = await page.evaluate(() => {
            const box = document.getElementById('view').getBoundingClientRect();
            return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
        });
        const camera = () => page.evaluate(() => window.particleDemo.camera());
        const start = await camera();
        await page.mouseMove(cx, cy);
        await page.mouseDown();
        for (let k = 1; k <= 10; ++k) {
            await page.mouseMove(cx + 4 * k, cy - 2 * k);
        }
        await page.mouseUp();
        // 40 pixels right and 20 up: elevation +5 and azimuth +10 degrees.
        const turned = await camera();
        assert.deepEqual([turned.elevation - start.elevation, turned.azimuth - start.azimuth], [5, 10]);
        if (page.can.touch) {
            const finger = await page.touchStart(cx, cy);
            for (let k = 1; k <= 10; ++k) {
                await finger.move(cx - 4 * k, cy + 2 * k);
            }
            await finger.end();
            const back = await camera();
            assert.deepEqual([back.elevation, back.azimuth], [start.elevation, start.azimuth]);
        }
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});
