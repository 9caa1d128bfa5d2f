#!/usr/bin/env node
// Screenshots of both pages to look at, not a test: each engine of
// WEB_ENGINES, wide (1400 x 900) and phone (390 x 844, ratio 2); the flag
// page with its plots after a run and a reset (the wind changed at 3 s),
// with the spring flag diverged (stiffness 20,000 N/m at the default rate)
// and with two experiments' results (the stiffness limit, one implicit
// step solved two ways). Into SHOTS_DIR (default
// build/web-shots). docs/images/lab-*.png are from its Chromium wide ones.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const h = require('./lib/harness');
const engines = require('./lib/engines');

const outDir = process.env.SHOTS_DIR || path.join(h.nativeBuild, 'web-shots');
const screens = [
    {name: 'wide', width: 1400, height: 900, ratio: 1},
    {name: 'phone', width: 390, height: 844, ratio: 2},
];

async function shoot(page, file)
{
    fs.writeFileSync(path.join(outDir, file), await page.screenshot());
    console.log(path.join(outDir, file));
}

async function settle(page, steps)
{
    await page.evaluate((n) => {
        const demo = window.particleDemo;
        demo.pause();
        demo.advance(n);
        demo.lab.refresh();
        demo.lab.diverged();
        demo.draw();
    }, steps);
    // A few frames for the plots and marks to be drawn.
    await new Promise((resolve) => setTimeout(resolve, 1500));
}

(async () => {
    fs.mkdirSync(outDir, {recursive: true});
    for (const engine of engines.engines()) {
        for (const screen of screens) {
            const browser = await h.launchBrowser(engine, screen);
            try {
                const tag = `${engine}-${screen.name}`;
                const glider = await h.openPage(browser, 'glider.html', {size: null});
                await settle(glider, 600);
                await shoot(glider, `glider-${tag}.png`);
                await glider.close();

                const flag = await h.openPage(browser, 'flag.html', {size: null});
                // A run, then a new one whose wind changes at 3 s: the first
                // as the faint line, the change marked.
                await flag.evaluate(() => {
                    const demo = window.particleDemo;
                    demo.pause();
                    demo.reset();
                    demo.advance(600);
                    demo.lab.refresh();
                    demo.reset();
                    demo.lab.refresh();
                    demo.advance(300);
                    demo.set('wind', '2');
                });
                await settle(flag, 300);
                await shoot(flag, `flag-${tag}.png`);

                await flag.evaluate(() => { window.particleDemo.pause(); window.particleDemo.set('stiffness', '20000'); });
                await flag.evaluate(() => { window.particleDemo.reset(); });
                await settle(flag, 400);
                await shoot(flag, `flag-diverged-${tag}.png`);

                await flag.evaluate(() => {
                    document.getElementById('defaults').click();
                    document.getElementById('experiment-name').value = 'stiffness-limit';
                    document.getElementById('experiment-run').click();
                });
                await h.waitFor(flag, () => /done/.test(document.getElementById('experiment-status').textContent),
                                {timeout: 600000, polling: 1000});
                await flag.evaluate(() => document.getElementById('experiments').scrollIntoView());
                await new Promise((resolve) => setTimeout(resolve, 500));
                await shoot(flag, `flag-experiment-${tag}.png`);

                await flag.evaluate(() => {
                    document.getElementById('experiment-name').value = 'convergence';
                    document.getElementById('experiment-run').click();
                });
                await h.waitFor(flag, () => /convergence: done/.test(document.getElementById('experiment-status').textContent),
                                {timeout: 600000, polling: 1000});
                await flag.evaluate(() => document.getElementById('experiments').scrollIntoView());
                await new Promise((resolve) => setTimeout(resolve, 500));
                await shoot(flag, `flag-convergence-${tag}.png`);
                await flag.close();
            } finally {
                await browser.close();
            }
        }
    }
    process.exit(0);
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
