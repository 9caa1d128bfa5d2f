// Both pages open from a double-click (file://) and from make serve-web's
// server, draw, and log no error; the landing page links to both.
'use strict';

const assert = require('node:assert/strict');
const {after, before, describe, it} = require('node:test');
const h = require('./lib/harness');

describe('pages load', () => {
    let browser;
    let server;
    before(async () => {
        browser = await h.launchBrowser();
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
                await page.waitForFunction((n) => window.particleDemo.frames() > n + 2, {timeout: 60000}, first);
                const size = await page.$eval('#view', (canvas) => [canvas.width, canvas.height]);
                const ratio = await page.evaluate(() => window.devicePixelRatio);
                assert.deepEqual(size, [320 * ratio, 240 * ratio]);
                assert.deepEqual(page.errors, []);
                await page.close();
            });
        }

        it(`index.html from ${origin} links to both pages`, async () => {
            const page = await browser.newPage();
            const errors = [];
            page.on('pageerror', (error) => errors.push(String(error)));
            page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
            await page.goto(h.pageUrl('index.html', {base: origin === 'server' ? server.base : null, size: null}));
            const links = await page.$$eval('a', (as) => as.map((a) => a.getAttribute('href')));
            assert.ok(links.some((l) => /(^|\/)flag\.html$/.test(l)), `links: ${links}`);
            assert.ok(links.some((l) => /(^|\/)glider\.html$/.test(l)), `links: ${links}`);
            assert.deepEqual(errors, []);
            await page.close();
        });
    }
});
