// Both pages open from a double-click (file://) and from make serve-web's
// server, draw, and log no error; the landing page links to both.
'use strict';

const assert = require('node:assert/strict');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

h.forEachEngine('pages load', (engine) => {
    let browser;
    let server;
    before(async () => {
        browser = await h.launchBrowser(engine);
        server = await h.startServer();
    });
    after(async () => {
        await browser?.close();
        await server?.stop();
    });

    it('the server says where it serves, on the loopback address', () => {
        assert.match(server.output(), /http:\/\/127\.0\.0\.1:\d+\//);
    });

    for (const origin of ['file', 'server']) {
        for (const name of ['flag.html', 'glider.html']) {
            it(`${name} from ${origin} draws frames without a console error`, async () => {
                const page = await h.openPage(browser, name, {base: origin === 'server' ? server.base : null});
                const first = await page.evaluate(() => window.particleDemo.frames());
                await h.waitFor(page, (n) => window.particleDemo.frames() > n + 2, {timeout: 60000}, first);
                const size = await page.evaluate(() => [document.getElementById('view').width,
                                                        document.getElementById('view').height]);
                const ratio = await page.evaluate(() => window.devicePixelRatio);
                assert.deepEqual(size, [320 * ratio, 240 * ratio]);
                assert.deepEqual(await page.errors(), []);
                await page.close();
            });
        }

        it(`index.html from ${origin} links to both pages`, async () => {
            const page = await browser.newPage();
            await page.goto(h.pageUrl('index.html', {base: origin === 'server' ? server.base : null, size: null}));
            const links = await page.evaluate(() => [...document.querySelectorAll('a')].map((a) => a.getAttribute('href')));
            assert.ok(links.some((l) => /(^|\/)flag\.html$/.test(l)), `links: ${links}`);
            assert.ok(links.some((l) => /(^|\/)glider\.html$/.test(l)), `links: ${links}`);
            assert.deepEqual(await page.errors(), []);
            await page.close();
        });
    }
});
