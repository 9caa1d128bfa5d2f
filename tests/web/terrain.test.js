// The glider page's own terrain file: every file the desktop's tests feed
// its loader goes through #terrain-file. The page shows the desktop's
// message, keeps stepping, and flies over what the desktop would: the file,
// the generated terrain, or (where the desktop would exit) the terrain it
// had.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

// ground: the terrain flown afterwards, 'file' (the file itself),
// 'generated', or 'kept' (the one the page had: the shipped terrain).
const cases = [
    {file: 'good.jpg', source: 'file', ground: 'file', message: null},
    {file: 'colour.jpg', source: 'generated', ground: 'generated',
     message: "Error : l'image doit etre en niveaux de gris"},
    {file: 'huge.jpg', source: 'generated', ground: 'generated',
     message: 'Erreur : image trop grande (65500 x 65500)'},
    // Over the loader's cap a side: refused from its header, before the
    // 1.57 GB grid that killed the page.
    {file: 'over-cap.jpg', source: 'generated', ground: 'generated',
     message: 'Erreur : image trop grande (7000 x 7000)'},
    {file: 'text.jpg', source: 'shipped', ground: 'kept', message: 'Not a JPEG file'},
    {file: 'empty.jpg', source: 'shipped', ground: 'kept', message: 'Empty input file'},
    {file: 'cut-header.jpg', source: 'shipped', ground: 'kept', message: 'Premature end of JPEG file'},
    {file: 'bad-marker.jpg', source: 'shipped', ground: 'kept', message: 'Unsupported JPEG process'},
    {file: 'markers.jpg', source: 'shipped', ground: 'kept', message: 'Corrupt JPEG data'},
    {file: 'cut-data.jpg', source: 'file', ground: 'file', message: 'Premature end of JPEG file'},
    {file: 'garbled.jpg', source: 'file', ground: 'file', message: 'Corrupt JPEG data'},
];

h.forEachEngine('terrain files in the glider page', (engine) => {
    let browser;
    let jpegs;
    before(async () => {
        browser = await h.launchBrowser(engine);
        jpegs = h.testJpegs();
    });
    after(async () => {
        await browser?.close();
        fs.rmSync(jpegs, {recursive: true, force: true});
    });

    for (const c of cases) {
        it(`${c.file}: ${c.message ?? 'no message'}, then flies over ${c.ground === 'kept' ? 'the terrain it had' : `the ${c.ground} terrain`}`, async () => {
            const page = await h.openPage(browser, 'glider.html');
            const file = path.join(jpegs, c.file);
            await page.uploadFile('#terrain-file', file);
            // Loading is done when the message or the terrain source says so.
            await h.waitFor(page, (expectMessage, source) => {
                const shown = document.getElementById('message').textContent;
                return (expectMessage ? shown.length > 0 : true) && window.particleDemo.terrainSource() === source;
            }, {timeout: 60000}, c.message !== null, c.source);
            const shown = await page.evaluate(() => {
                const e = document.getElementById('message');
                return {text: e.textContent, visible: e.offsetParent !== null && e.getBoundingClientRect().height > 0};
            });
            if (c.message) {
                assert.ok(shown.text.includes(c.message), `message: '${shown.text}'`);
                assert.ok(shown.visible, 'the message is visible');
            } else {
                assert.equal(shown.text, '');
            }

            // Still running: frames and steps go on.
            const before = await page.evaluate(() => [window.particleDemo.frames(), window.particleDemo.stepCount()]);
            await h.waitFor(page, (f, s) => window.particleDemo.frames() > f && window.particleDemo.stepCount() > s,
                            {timeout: 60000}, before[0], before[1]);

            const terrain = {file: ['--terrain', file], generated: [], kept: ['--terrain', h.shippedTerrain]}[c.ground];
            await h.stepsFromReset(page, 300);
            assert.deepEqual(await h.pageRows(page), h.nativeRows('glider', 300, terrain));
            assert.equal(await h.text(page, 'status'), h.nativeStatus(300, terrain));
            assert.deepEqual((await page.errors()).filter((e) => !e.includes(c.message ?? '\u0000')), []);
            await page.close();
        });
    }

    it('a good file after a bad one flies over the good one, and the message goes', async () => {
        const page = await h.openPage(browser, 'glider.html');
        await page.uploadFile('#terrain-file', path.join(jpegs, 'colour.jpg'));
        await h.waitFor(page, () => window.particleDemo.terrainSource() === 'generated', {timeout: 60000});
        await page.uploadFile('#terrain-file', path.join(jpegs, 'ramp.jpg'));
        await h.waitFor(page, () => window.particleDemo.terrainSource() === 'file', {timeout: 60000});
        assert.equal(await h.text(page, 'message'), '');
        await h.stepsFromReset(page, 200);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('glider', 200, ['--terrain', path.join(jpegs, 'ramp.jpg')]));
        await page.close();
    });

    it('a file dropped on the page is flown over as from the file input', async () => {
        const page = await h.openPage(browser, 'glider.html');
        const ramp = path.join(jpegs, 'ramp.jpg');
        // A synthetic drop event carrying the file: what the browser
        // dispatches when a file from the desktop is let go over the page.
        await page.evaluate((base64) => {
            const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], 'ramp.jpg', {type: 'image/jpeg'}));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        }, fs.readFileSync(ramp).toString('base64'));
        await h.waitFor(page, () => window.particleDemo.terrainSource() === 'file', {timeout: 60000});
        await h.stepsFromReset(page, 200);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('glider', 200, ['--terrain', ramp]));
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});
