// Runs from anyone: a link or a file can neither corrupt, kill nor freeze a
// page. A run simbench takes, the page takes, with simbench's hash at every
// step sought (a setting that shapes the scene at step 0 included); a run
// simbench refuses, the page refuses in the same words and runs on as it
// was; a long text reaches the module through its heap; a heavy run
// replays in slices that Stop ends; a slider over the work budget is
// refused with its reason.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

const head = 'run 1\nprogram flag\nterrain none\n';

// The fault reproducers the fuzz regression test replays natively.
function fault(name)
{
    return path.join(h.root, 'fuzz', 'runs', 'faults', name);
}

// A file for the page's file input, holding exactly these bytes.
function bytesFile(bytes)
{
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'web-tests-untrusted-')), 'run.txt');
    fs.writeFileSync(file, bytes);
    return file;
}

// Whether the page runs: not paused, and its steps go on.
async function stillRunning(page)
{
    const before = await page.evaluate(() => [window.particleDemo.paused(), window.particleDemo.stepCount()]);
    assert.equal(before[0], false, 'the page is not paused');
    await h.waitFor(page, (s) => window.particleDemo.stepCount() > s, {timeout: 60000}, before[1]);
}

// A fresh page at a link to this run, once it has replayed and paused.
function openLink(browser, text, step)
{
    return h.openRunLink(browser, `${h.pageUrl('flag.html')}#run=${encodeURIComponent(text)}`, step);
}

h.forEachEngine('runs from anyone', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    it('a step 0 input that shapes the scene starts the run with it: seeks, drawing and the structure view keep simbench\'s hashes', async () => {
        const text = `${head}setting cells 1x1\nat 150\nend 200\ninput 0 set cells 24x16\ninput 0 set wind 1.5\n` +
                     'input 60 set passes 20\ninput 120 set stiffness 900\n';
        const file = h.savedRun(text);
        const page = await openLink(browser, text, 150);
        // The structure view draws every link of the larger cloth too.
        assert.equal(await page.evaluate(() => window.particleDemo.set('structure', 1)), true);
        for (const n of [150, 30, 0, 200, 120, 61, 119]) {
            const shown = await page.evaluate((s) => {
                const demo = window.particleDemo;
                demo.seek(s);
                demo.draw();
                return {step: demo.stepCount(), hash: demo.hash()};
            }, n);
            assert.deepEqual(shown, {step: n, hash: h.native(['hash', 'flag', String(n), '--run', file]).trim()},
                             `after seeking to ${n}`);
        }
        assert.ok(await page.evaluate(() => window.particleDemo.frames()) > 1);
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('runs simbench refuses are refused in its words, and the page runs on as it was', async () => {
        const page = await h.openPage(browser, 'flag.html');
        const tooLong = 4 * 1024 * 1024 + 1;
        const cases = [
            {name: 'an input after step 0 that would rebuild under the checkpoints',
             file: fault('checkpoints-overrun-by-a-later-rebuild.run')},
            {name: 'a rebuild mid-run', file: fault('rebuild-mid-run.run')},
            {name: 'settings without a bound on their work', file: fault('work-without-bound.run')},
            {name: 'a short link asking for a gigabyte', file: fault('memory-from-a-short-link.run')},
            {name: 'an input raising the work over the budget', file: fault('work-raised-by-an-input.run')},
            {name: 'a flag run over a terrain', file: fault('flag-over-a-terrain.run')},
            {name: 'a byte-order mark', file: fault('byte-order-mark.run'), asFile: true},
            {name: 'a NUL', file: fault('nul-byte.run'), asFile: true},
            {name: 'a file over the reader\'s bound', file: bytesFile(Buffer.alloc(tooLong, 10)), asFile: true},
        ];
        for (const c of cases) {
            const reason = h.nativeRefusal(c.file);
            let shown;
            if (c.asFile) {
                await page.evaluate(() => { document.getElementById('run-message').textContent = ''; });
                await page.uploadFile('#open-run', c.file);
                await h.waitFor(page, () => document.getElementById('run-message').textContent !== '');
                shown = await h.text(page, 'run-message');
            } else {
                shown = await page.evaluate((t) => window.particleDemo.openRun(t), fs.readFileSync(c.file, 'latin1'));
            }
            assert.equal(shown, `This run cannot be opened: ${reason}`, c.name);
            await stillRunning(page);
        }
        // A text over the bound, refused by its length before it is copied.
        const started = Date.now();
        const long = await page.evaluate((n) => window.particleDemo.openRun(`${'\n'.repeat(n)}`), tooLong);
        assert.equal(long, 'This run cannot be opened: the run is too large (more than 4194304 bytes)');
        assert.ok(Date.now() - started < 10000);
        await stillRunning(page);
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('a long run reaches the module through its heap: 1.4 MB opened, then a link of 1.6 M characters (1 M in Firefox)', async () => {
        // Valid, and well under the reader's 4 MiB: 1.4 MB of inputs.
        const line = 'input 0 set wind 1.00000000000000000000000000000\n';
        const start = `${head}at 3\nend 3\n`;
        const text = `${start}${line.repeat(Math.ceil(1.4e6 / line.length))}`;
        const hash = h.native(['hash', '--run', h.savedRun(text)]).trim();
        const page = await h.openPage(browser, 'flag.html');
        assert.equal(await page.evaluate((t) => window.particleDemo.openRun(t), text), 'replay');
        await h.waitFor(page, () => !window.particleDemo.replaying() && window.particleDemo.stepCount() === 3);
        assert.equal(await page.evaluate(() => window.particleDemo.hash()), hash);
        assert.deepEqual(await page.errors(), []);
        await page.close();

        // At load, from the link: 1.6 M characters of fragment, 1.35 MB of
        // text (which took 5.4 MB of the module's 5 MB stack). Firefox
        // takes no address over 1 MiB: there, 1 M characters.
        const bytes = engine === 'firefox' ? 0.83e6 : 1.35e6;
        const linked = start + line.repeat(Math.floor(bytes / line.length));
        assert.ok(encodeURIComponent(linked).length > 1.2 * bytes);
        const opened = await openLink(browser, linked, 3);
        assert.equal(await opened.evaluate(() => window.particleDemo.hash()),
                     h.native(['hash', '--run', h.savedRun(linked)]).trim());
        assert.deepEqual(await opened.errors(), []);
        await opened.close();
    });

    it('a heavy run replays in slices the page answers between; Stop leaves it at the step reached', async () => {
        // Within the work budget, each step tens of milliseconds.
        const text = `${head}setting cells 150x150\nat 5000\nend 5000\ninput 2 set wind 2\n`;
        const page = await browser.newPage();
        await page.goto(`${h.pageUrl('flag.html')}#run=${encodeURIComponent(text)}`);
        await h.waitFor(page, () => window.particleDemo && window.particleDemo.replaying() &&
                                    window.particleDemo.stepCount() >= 3, {timeout: 120000});
        const answered = Date.now();
        const during = await page.evaluate(() => ({
            progress: !document.getElementById('run-progress').hidden,
            stop: !document.getElementById('run-stop').hidden,
        }));
        assert.ok(Date.now() - answered < 5000, 'the page answers while replaying');
        assert.deepEqual(during, {progress: true, stop: true});
        await page.click('#run-stop');
        const stopped = await page.evaluate(() => {
            const demo = window.particleDemo;
            return {replaying: demo.replaying(), paused: demo.paused(), step: demo.stepCount(), end: demo.runEnd(),
                    hash: demo.hash(), message: document.getElementById('run-message').textContent,
                    stop: !document.getElementById('run-stop').hidden};
        });
        assert.deepEqual([stopped.replaying, stopped.paused, stopped.end, stopped.stop], [false, true, 5000, false]);
        assert.ok(stopped.step >= 3 && stopped.step < 5000, `stopped at ${stopped.step}`);
        assert.equal(stopped.message, `Stopped at step ${stopped.step} of 5000, paused.`);
        assert.equal(stopped.hash, h.native(['hash', 'flag', String(stopped.step), '--run', h.savedRun(text)]).trim());
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('a slider over the work budget is refused with simbench\'s reason and goes back', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await page.click('#xpbd');
        const result = await page.evaluate(() => {
            const demo = window.particleDemo;
            const substeps = demo.set('substeps', '100');
            const iterations = demo.set('iterations', '100');
            return {substeps, iterations, slider: document.getElementById('iterations').value,
                    value: document.getElementById('iterations-value').textContent,
                    message: document.getElementById('setting-message').textContent};
        });
        let reason;
        try {
            h.native(['hash', 'flag', '1', '--set', 'xpbd=1', '--set', 'substeps=100', '--set', 'iterations=100']);
        } catch (error) {
            reason = error.stderr.split('\n')[0].replace('simbench: --set: ', '');
        }
        assert.deepEqual(result, {substeps: true, iterations: false, slider: '11', value: '11',
                                  message: `Not taken: ${reason}.`});
        // Another value is taken, and the message goes.
        assert.equal(await page.evaluate(() => window.particleDemo.set('iterations', '40')), true);
        assert.equal(await h.text(page, 'setting-message'), '');
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('glider page: a run over no terrain is refused in simbench\'s words, the flight going on', async () => {
        const page = await h.openPage(browser, 'glider.html');
        const file = fault('glider-over-no-terrain.run');
        const shown = await page.evaluate((t) => window.particleDemo.openRun(t), fs.readFileSync(file, 'latin1'));
        assert.equal(shown, `This run cannot be opened: ${h.nativeRefusal(file)}`);
        await stillRunning(page);
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });
});
