#!/usr/bin/env node
// Benchmark of the web pages in headless Chromium (software WebGL 2:
// SwiftShader, no GPU), not a test: prints, per page, the page weight,
// the time to the first frame, frames per second and processor time per
// frame while it runs, and the heap allocations of the steady state.
//
//   node tests/web/bench.js [SECONDS] [SOAK]   (default 15 s of running per page)
//
// Each page runs with its lab on: the plots (shown by default) and the
// structure view (on the glider with the triangle forces too). Besides the
// frame rate it prints the clock steps taken over those due (1 when the
// page keeps up with real time) and simulated over real time. SOAK (default
// 0) seconds more per page give the JavaScript heap after a forced garbage
// collection every 30 s, to show whether it stays flat.
//
// Then the frames per second and the first frame of each page in each
// engine of the browser suite (WEB_ENGINES, default all three: Chromium,
// and Firefox ESR and WebKitGTK on Mesa's llvmpipe under Xvfb), measured
// the same way in each: frames() counted over SECONDS after a 2 s warm-up.
//
// Processor time is read from /proc for the whole browser (every process:
// the page's main thread, and the GPU process where SwiftShader draws) and
// from DevTools' Performance.getMetrics (TaskDuration: the time the page's
// main thread was busy running tasks, waits for the GPU process included).
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');
const engines = require('./lib/engines');
const h = require('./lib/harness');

const seconds = Number(process.argv[2] || 15);
const soakSeconds = Number(process.argv[3] || 0);
const clockTicks = 100;  // USER_HZ on Linux

// User + system time, in seconds, of a process and all its descendants.
function treeCpuSeconds(pid)
{
    const children = new Map();
    let total = 0;
    const stats = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) {
            continue;
        }
        try {
            const text = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
            const parent = Number(fields[1]);
            stats.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / clockTicks);
            if (!children.has(parent)) {
                children.set(parent, []);
            }
            children.get(parent).push(Number(entry));
        } catch {
            // The process ended while being read.
        }
    }
    const visit = (p) => {
        total += stats.get(p) || 0;
        for (const c of children.get(p) || []) {
            visit(c);
        }
    };
    visit(pid);
    return total;
}

function weight(name)
{
    const stem = name.replace(/\.html$/, '');
    const files = fs.readdirSync(h.dist).filter((f) => f === name || f.startsWith(`${stem}.`) || f.startsWith(`${stem}-`));
    let bytes = 0;
    let gzipped = 0;
    for (const f of files) {
        const data = fs.readFileSync(path.join(h.dist, f));
        bytes += data.length;
        gzipped += zlib.gzipSync(data, {level: 9}).length;
    }
    return {files, bytes, gzipped};
}

async function measure(browser, name)
{
    const page = await browser.newPage();
    const pid = browser.process().pid;
    const client = await page.createCDPSession();
    await client.send('Performance.enable');
    const started = Date.now();
    await page.goto(h.pageUrl(name, {size: null}), {waitUntil: 'domcontentloaded'});
    const firstFrame = await page.waitForFunction(
        () => window.particleDemo && window.particleDemo.frames() > 0 && performance.now(),
        {timeout: 120000, polling: 10});
    const pageFirstFrameMs = await firstFrame.jsonValue();
    const wallFirstFrameMs = Date.now() - started;
    const size = await page.$eval('#view', (c) => `${c.width} x ${c.height}`);

    // The lab on: plots (shown by default) and the structure view.
    await page.evaluate(() => {
        for (const id of ['structure', 'structure-forces']) {
            const box = document.getElementById(id);
            if (box && !box.checked) {
                box.click();
            }
        }
    });
    const lab = await page.evaluate(() => ({
        plots: document.querySelectorAll('#plots .plot').length,
        structure: document.getElementById('structure').checked,
        rate: Module._demo_steps_per_second(),
        stepSeconds: Module._demo_step_seconds(),
    }));
    // Warm-up, then the steady state.
    await page.waitForFunction(() => window.particleDemo.frames() >= 5, {timeout: 120000});
    const heapAfterGc = async () => {
        await client.send('HeapProfiler.collectGarbage');
        return (await client.send('Runtime.getHeapUsage')).usedSize;
    };
    // What the page has done so far, and the processor it took.
    const snapshot = async () => {
        const {metrics: list} = await client.send('Performance.getMetrics');
        return {
            frames: await page.evaluate(() => window.particleDemo.frames()),
            allocations: await page.evaluate(() => window.particleDemo.allocations()),
            steps: await page.evaluate(() => window.particleDemo.stepCount()),
            cpu: treeCpuSeconds(pid),
            metrics: Object.fromEntries(list.map((m) => [m.name, m.value])),
            time: Date.now(),
        };
    };
    const before = await snapshot();
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const after = await snapshot();
    const frames = after.frames - before.frames;
    const elapsed = (after.time - before.time) / 1000;
    const mainThread = after.metrics.TaskDuration - before.metrics.TaskDuration;
    const steps = after.steps - before.steps;
    // The soak: the heap after garbage collection, every 30 s.
    const heap = [];
    const soakStart = Date.now();
    heap.push({seconds: 0, bytes: await heapAfterGc(), allocations: await page.evaluate(() => window.particleDemo.allocations())});
    while (Date.now() - soakStart < soakSeconds * 1000) {
        await new Promise((resolve) => setTimeout(resolve, 30000));
        heap.push({seconds: Math.round((Date.now() - soakStart) / 1000), bytes: await heapAfterGc(),
                   allocations: await page.evaluate(() => window.particleDemo.allocations())});
    }
    await page.close();
    return {
        lab,
        steps,
        stepsOverDue: steps / (lab.rate * elapsed),
        simulatedOverReal: (steps * lab.stepSeconds) / elapsed,
        heap,
        size,
        pageFirstFrameMs,
        wallFirstFrameMs,
        frames,
        fps: frames / elapsed,
        cpuPerFrameMs: (1000 * (after.cpu - before.cpu)) / frames,
        mainThreadPerFrameMs: (1000 * mainThread) / frames,
        allocationsBefore: before.allocations,
        allocationsAfter: after.allocations,
    };
}

(async () => {
    const profile = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'web-bench-profile-'));
    const browser = await puppeteer.launch({
        executablePath: engines.executables.chromium,
        headless: true,
        args: [...engines.chromiumArgs, '--window-size=1280,1000'],
        userDataDir: profile,
        protocolTimeout: 240000,
        defaultViewport: {width: 1280, height: 1000},
    });
    try {
        console.log(`Headless Chromium ${await browser.version()}, software WebGL 2 (SwiftShader), ` +
                    `${require('node:os').cpus().length} cores; ${seconds} s of running per page.`);
        for (const name of ['flag.html', 'glider.html']) {
            const w = weight(name);
            const r = await measure(browser, name);
            console.log(`\n${name} (${w.files.join(' + ')})`);
            console.log(`  page weight            ${w.bytes} bytes, ${w.gzipped} gzipped`);
            console.log(`  canvas                 ${r.size}`);
            console.log(`  first frame            ${r.pageFirstFrameMs.toFixed(0)} ms after navigation ` +
                        `(${r.wallFirstFrameMs} ms from the load request)`);
            console.log(`  frames per second      ${r.fps.toFixed(2)} (${r.frames} frames)`);
            console.log(`  processor per frame    ${r.cpuPerFrameMs.toFixed(1)} ms, all browser processes`);
            console.log(`  main thread per frame  ${r.mainThreadPerFrameMs.toFixed(1)} ms busy (DevTools TaskDuration)`);
            console.log(`  heap allocations       ${r.allocationsAfter - r.allocationsBefore} during those ` +
                        `${r.frames} frames (${r.allocationsBefore} before, ${r.allocationsAfter} after)`);
            console.log(`  lab                    ${r.lab.plots} plots, structure view ${r.lab.structure ? 'on' : 'off'}`);
            console.log(`  clock steps            ${r.steps} (${r.lab.rate} due a second): ${r.stepsOverDue.toFixed(3)} of those due`);
            console.log(`  simulated / real time  ${r.simulatedOverReal.toFixed(3)} (${r.lab.stepSeconds} s a clock step)`);
            for (const sample of r.heap) {
                console.log(`  JS heap after GC       ${String(sample.seconds).padStart(4)} s: ${sample.bytes} bytes ` +
                            `(wasm heap allocations ${sample.allocations})`);
            }
        }
    } finally {
        await browser.close();
        fs.rmSync(profile, {recursive: true, force: true});
    }

    console.log(`\nFrames per second in each engine, ${seconds} s per page at its desktop size, lab on:`);
    console.log('engine    version          page         first frame  frames per second');
    for (const engine of engines.engines()) {
        const other = await engines.launch(engine);
        try {
            const version = String(await other.version()).replace(/^\D*\//, '');
            for (const name of ['flag.html', 'glider.html']) {
                const page = await other.newPage();
                const started = Date.now();
                await page.goto(h.pageUrl(name, {size: null}));
                await h.waitFor(page, () => window.particleDemo && window.particleDemo.frames() > 0,
                                {timeout: 120000, polling: 10});
                const first = Date.now() - started;
                await page.evaluate(() => {
                    for (const id of ['structure', 'structure-forces']) {
                        const box = document.getElementById(id);
                        if (box && !box.checked) {
                            box.click();
                        }
                    }
                });
                await new Promise((resolve) => setTimeout(resolve, 2000));
                const before = await page.evaluate(() => [window.particleDemo.frames(), performance.now()]);
                await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
                const after = await page.evaluate(() => [window.particleDemo.frames(), performance.now()]);
                const fps = (1000 * (after[0] - before[0])) / (after[1] - before[1]);
                console.log(`${engine.padEnd(9)} ${version.padEnd(16)} ${name.padEnd(12)} ` +
                            `${String(first).padStart(7)} ms   ${fps.toFixed(1)}`);
                await page.close();
            }
        } finally {
            await other.close();
        }
    }
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
