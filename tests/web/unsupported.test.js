// A page that cannot run says so: in a browser without WebGL 2 or without
// WebAssembly each page tells, in words on the page, what is missing and
// what to try, throws nothing, starts nothing and leaves its controls
// disabled; a WebGL context lost while running, memory that runs out at the
// heap's ceiling and an unhandled rejection are told the same way, with a
// button that reloads the page: the last resort of every path.
'use strict';

const assert = require('node:assert/strict');
const {after, before, describe, it} = require('node:test');
const engines = require('./lib/engines');
const h = require('./lib/harness');

const pages = ['flag.html', 'glider.html'];

// The notice, the controls outside it, and whether the module started.
function pageState()
{
    const notice = document.getElementById('notice');
    const controls = [...document.querySelectorAll('button, input')].filter((e) => !notice.contains(e));
    const reload = notice.querySelector('button');
    return {
        shown: !notice.hidden && notice.getBoundingClientRect().height > 0,
        text: notice.textContent,
        enabled: controls.filter((e) => !e.disabled).map((e) => e.id || e.type),
        controls: controls.length,
        reload: reload ? {text: reload.textContent, enabled: !reload.disabled} : null,
        started: typeof window.particleDemo === 'object',
    };
}

// Errors other than the page's own notice, which is expected here.
async function unexpectedErrors(page)
{
    return (await page.errors()).filter((e) => !e.startsWith('page notice:'));
}

h.forEachEngine('a page that cannot run says so', (engine) => {
    const missing = [
        {what: 'WebGL 2', launch: {webgl: false}, says: [/no WebGL 2/, /hardware acceleration/]},
        {what: 'WebAssembly', launch: {wasm: false}, says: [/no WebAssembly/],
         skip: engine === 'webkit' && engines.webkitKeepsWebAssembly},
    ];
    for (const m of missing) {
        describe(`without ${m.what}`, {skip: m.skip || false}, () => {
            let browser;
            before(async () => { browser = await h.launchBrowser(engine, m.launch); });
            after(async () => { await browser?.close(); });

            for (const name of pages) {
                it(`${name} says what is missing and what to try, starts nothing, controls disabled`, async () => {
                    const page = await browser.newPage();
                    await page.goto(h.pageUrl(name));
                    const state = await page.evaluate(pageState);
                    assert.ok(state.shown, 'the notice is shown');
                    for (const pattern of [...m.says, /another browser/]) {
                        assert.match(state.text, pattern);
                    }
                    assert.ok(state.controls > 0);
                    assert.deepEqual(state.enabled, [], 'controls left enabled');
                    assert.equal(state.reload, null, 'a reload cannot help here');
                    assert.equal(state.started, false);
                    assert.deepEqual(await unexpectedErrors(page), []);
                    await page.close();
                });
            }
        });
    }

    describe('a lost WebGL context', () => {
        let browser;
        before(async () => { browser = await h.launchBrowser(engine); });
        after(async () => { await browser?.close(); });

        for (const name of pages) {
            it(`${name} says the picture stopped, disables its controls and reloads from its button`, async () => {
                const page = await h.openPage(browser, name);
                assert.equal((await page.evaluate(pageState)).shown, false, 'no notice while running');
                // The page's own context: getContext returns the one it has.
                await page.evaluate(() => document.getElementById('view').getContext('webgl2')
                    .getExtension('WEBGL_lose_context').loseContext());
                await h.waitFor(page, () => !document.getElementById('notice').hidden, {timeout: 30000});
                const state = await page.evaluate(pageState);
                assert.match(state.text, /graphics context was lost/);
                assert.match(state.text, /Reload the page/);
                assert.deepEqual(state.enabled, []);
                assert.deepEqual(state.reload, {text: 'Reload the page', enabled: true});
                assert.equal(await page.evaluate(() => window.particleDemo.paused()), true);
                // The module goes on without its context and throws nothing.
                const frames = await page.evaluate(() => window.particleDemo.frames());
                await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
                await page.evaluate(() => window.particleDemo.advance(10));
                assert.ok(await page.evaluate(() => window.particleDemo.frames()) >= frames);
                assert.deepEqual(await unexpectedErrors(page), []);

                await page.click('#notice button');
                await h.waitFor(page, () => window.particleDemo && window.particleDemo.frames() > 0 &&
                                            document.getElementById('notice').hidden, {timeout: 120000});
                assert.deepEqual(await page.errors(), []);
                await page.close();
            });
        }
    });

    describe('the last resort', () => {
        let browser;
        before(async () => { browser = await h.launchBrowser(engine); });
        after(async () => { await browser?.close(); });

        for (const name of pages) {
            it(`${name}: memory that runs out at the 256 MB ceiling is told, the controls disabled`, async () => {
                const page = await h.openPage(browser, name);
                // Everything the heap can still give, largest blocks first,
                // then a reset, which builds the scene anew.
                const taken = await page.evaluate(() => {
                    window.particleDemo.pause();
                    let total = 0;
                    for (let size = 64 << 20; size >= 8; size >>= 1) {
                        while (Module._malloc(size)) {
                            total += size;
                        }
                    }
                    try {
                        window.particleDemo.reset();
                    } catch (error) {
                        // The module aborts after telling the page.
                    }
                    return total;
                });
                assert.ok(taken < 256 * 1024 * 1024 && taken > 128 * 1024 * 1024, `${taken} bytes taken`);
                const state = await page.evaluate(pageState);
                assert.ok(state.shown, 'the notice is shown');
                assert.match(state.text, /^The page ran out of memory: it may use at most 256 MB/);
                assert.deepEqual(state.enabled, []);
                assert.deepEqual(state.reload, {text: 'Reload the page', enabled: true});
                await page.close();
            });
        }

        it('an unhandled rejection is told', async () => {
            const page = await h.openPage(browser, 'flag.html');
            // From a script of the page's own origin: a browser tells no
            // page of a rejection in the driver's own scripts.
            await page.evaluate(() => {
                const script = document.createElement('script');
                script.textContent = "Promise.reject(new Error('a test rejection'));";
                document.body.appendChild(script);
            });
            await h.waitFor(page, () => !document.getElementById('notice').hidden, {timeout: 30000});
            const state = await page.evaluate(pageState);
            assert.match(state.text, /stopped on an error: Error: a test rejection/);
            assert.deepEqual(state.enabled, []);
            await page.close();
        });
    });
});
