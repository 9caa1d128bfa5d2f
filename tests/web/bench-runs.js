#!/usr/bin/env node
// Benchmark of rewinding the pages' runs in headless Chromium, not a test:
// per page, after a run of ten minutes of simulated time at the default
// settings (paused, stepped with advance()), the memory its checkpoints
// hold, the time of seeking back 1000 clock steps from the run's end (the
// worst of the targets 1000 to 1100 steps back), and the worst seek
// anywhere in the run: to the step before each checkpoint, from a
// checkpoint, which replays the whole gap before it.
//
//   node tests/web/bench-runs.js [MINUTES]      (default 10)
//
// Prints CSV: page,steps,checkpoints,checkpoint_bytes,largest_gap,
// back1000_ms,worst_ms,worst_target.
'use strict';

const h = require('./lib/harness');

const minutes = Number(process.argv[2] || 10);

(async () => {
    const browser = await h.launchBrowser('chromium');
    console.log('page,steps,checkpoints,checkpoint_bytes,largest_gap,back1000_ms,worst_ms,worst_target');
    try {
        for (const [name, perSecond] of [['flag.html', 200], ['glider.html', 100]]) {
            const page = await h.openPage(browser, name);
            const steps = Math.round(minutes * 60 * perSecond);
            await page.evaluate(() => { window.particleDemo.pause(); window.particleDemo.reset(); });
            for (let done = 0; done < steps; done += 2000) {
                await page.evaluate((n) => window.particleDemo.advance(n), Math.min(2000, steps - done));
            }
            const result = await page.evaluate((end) => {
                const demo = window.particleDemo;
                function timedSeek(from, to) {
                    demo.seek(from);
                    const start = performance.now();
                    demo.seek(to);
                    return performance.now() - start;
                }
                let back = 0;
                for (let k = 1000; k <= 1100; k += 10) {
                    back = Math.max(back, timedSeek(end, end - k));
                }
                const count = Module['_demo_run_checkpoints']();
                const at = [];
                for (let k = 0; k < count; ++k) {
                    at.push(Module['_demo_run_checkpoint_step'](k));
                }
                let worst = 0;
                let worstTarget = 0;
                let gap = 0;
                for (let k = 1; k < count; ++k) {
                    gap = Math.max(gap, at[k] - at[k - 1]);
                    const t = timedSeek(at[k], at[k] - 1);
                    if (t > worst) {
                        worst = t;
                        worstTarget = at[k] - 1;
                    }
                }
                return {count, bytes: demo.checkpointBytes(), gap, back, worst, worstTarget};
            }, steps);
            console.log([name.replace('.html', ''), steps, result.count, result.bytes, result.gap,
                         result.back.toFixed(1), result.worst.toFixed(1), result.worstTarget].join(','));
            await page.close();
        }
    } finally {
        await browser.close();
    }
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
