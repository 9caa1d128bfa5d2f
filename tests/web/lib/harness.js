// What every browser test needs: the engines (lib/engines.js), the pages
// from file:// or from make serve-web's server, and the native simbench
// whose traces the pages must reproduce.
'use strict';

const {execFileSync, spawn} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {afterEach, beforeEach, describe} = require('node:test');
const engines = require('./engines');

const root = path.resolve(__dirname, '..', '..', '..');
const dist = process.env.WEB_DIST || path.join(root, 'dist', 'web');
const nativeBuild = process.env.NATIVE_BUILD || path.join(root, 'build');
const simbench = process.env.SIMBENCH || path.join(nativeBuild, 'tools', 'simbench', 'simbench');
const shippedTerrain = path.join(root, 'apps', 'glider', 'data', 'terrain.jpg');

// One describe() per engine, so that each check has one body and a name
// that says where it ran.
function forEachEngine(title, body)
{
    for (const engine of engines.engines()) {
        describe(`${title} [${engine}]`, () => {
            closeTestPages();
            body(engine);
        });
    }
}

// The pages a test opens are closed after it, whatever its outcome: a failed
// check leaves no page behind for the next test (WebKit has one at a time).
// Pages opened before the tests (in before()) stay for all of them.
function closeTestPages()
{
    let before = new Set();
    beforeEach(() => { before = engines.openPages(); });
    afterEach(async () => {
        const failures = [];
        for (const page of engines.openPages()) {
            if (!before.has(page)) {
                await page.close().catch((error) => failures.push(error));
            }
        }
        if (failures.length > 0) {
            throw failures[0];
        }
    });
}

// A browser of the engine; the viewport defaults to a desktop's, where
// pages take their desktop window size.
function launchBrowser(engine, options = {})
{
    return engines.launch(engine, options);
}

// Polls fn in the page until it returns a true value.
async function waitFor(page, fn, {timeout = 60000, polling = 100} = {}, ...args)
{
    const deadline = Date.now() + timeout;
    let failure = null;
    for (;;) {
        try {
            const value = await page.evaluate(fn, ...args);
            if (value) {
                return value;
            }
        } catch (error) {
            // A navigation under way takes the page's scripts away for a moment.
            failure = error;
        }
        if (Date.now() > deadline) {
            throw new Error(`timed out after ${timeout} ms waiting for ${fn}${failure ? `: ${failure}` : ''}`);
        }
        await new Promise((resolve) => setTimeout(resolve, polling));
    }
}

function pageUrl(name, {base = null, size = '320x240'} = {})
{
    const query = size ? `?size=${size}` : '';
    if (base) {
        return `${base}${name}${query}`;
    }
    return pathToFileURL(path.join(dist, name)).href + query;
}

// Opens a page and waits for its first frame; page.errors() lists console
// errors, uncaught exceptions, failed requests and the page's own notices.
async function openPage(browser, name, options = {})
{
    const page = await browser.newPage();
    await page.goto(pageUrl(name, options));
    await waitFor(page, () => window.particleDemo && window.particleDemo.frames() > 0, {timeout: 120000});
    return page;
}

function get(url)
{
    return new Promise((resolve, reject) => {
        http.get(url, (response) => {
            response.resume();
            response.on('end', () => resolve(response.statusCode));
        }).on('error', reject);
    });
}

// make serve-web's server on a free loopback port; resolves to
// {base, output, stop}.
async function startServer()
{
    const port = await engines.freePort();
    const child = spawn(path.join(root, 'scripts', 'web.sh'), ['serve'], {
        env: {...process.env, PORT: String(port)},
        stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (data) => { output += data; });
    child.stderr.on('data', (data) => { output += data; });
    const base = `http://127.0.0.1:${port}/`;
    const deadline = Date.now() + 30000;
    for (;;) {
        try {
            if (await get(base) === 200) {
                break;
            }
        } catch (error) {
            if (Date.now() > deadline || child.exitCode !== null) {
                child.kill();
                throw new Error(`no server at ${base}: ${output}`);
            }
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return {
        base,
        output: () => output,
        stop: () => new Promise((resolve) => {
            if (child.exitCode !== null) {
                resolve();
                return;
            }
            child.once('exit', resolve);
            child.kill('SIGTERM');
        }),
    };
}

// A fresh page at a run link, once it has replayed the run and paused at
// `step`.
async function openRunLink(browser, link, step)
{
    const page = await browser.newPage();
    await page.goto(link);
    await waitFor(page, (n) => {
        const demo = window.particleDemo;
        return demo && demo.frames() > 0 && !demo.replaying() && demo.paused() && demo.stepCount() === n;
    }, {timeout: 120000}, step);
    return page;
}

// simbench's standard output for these arguments.
function native(args)
{
    return execFileSync(simbench, args, {encoding: 'utf8', maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'pipe']});
}

// A run's text as a file simbench reads (a string, or bytes as they are).
function savedRun(text)
{
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'web-tests-run-')), 'run.txt');
    fs.writeFileSync(file, text);
    return file;
}

// What simbench says when it refuses a run file (status 1), without its
// "simbench: FILE: " prefix: the words a page must use too.
function nativeRefusal(file)
{
    try {
        native(['hash', '--run', file]);
    } catch (error) {
        if (error.status !== 1) {
            throw error;
        }
        return error.stderr.trim().replace(`simbench: ${file}: `, '');
    }
    throw new Error(`simbench took ${file}`);
}

// The rows of step `steps` of a native simbench trace (header excluded).
function nativeRows(scene, steps, extra = [])
{
    const text = execFileSync(simbench, ['trace', scene, String(steps), String(Math.max(steps, 1)), ...extra],
                              {encoding: 'utf8', maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'pipe']});
    const prefix = `${steps},`;
    return text.split('\n').filter((line) => line.startsWith(prefix));
}

// The rows of particles first .. first + count - 1, numbered from 0: an
// added flag's rows of the flag scene as its own scene prints them.
function renumberedRows(rows, first, count = 273)
{
    return rows.slice(first, first + count).map((row) => {
        const [step, particle, ...rest] = row.split(',');
        return [step, String(Number(particle) - first), ...rest].join(',');
    });
}

// simbench's rendering of the glider's status line after `steps` steps.
function nativeStatus(steps, extra = [])
{
    return execFileSync(simbench, ['status', String(steps), ...extra],
                        {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']}).replace(/\n$/, '');
}

// The page's trace(): header checked, rows returned.
async function pageRows(page)
{
    const text = await page.evaluate(() => window.particleDemo.trace());
    const lines = text.split('\n');
    if (lines[0] !== 'step,particle,x,y,z,vx,vy,vz') {
        throw new Error(`trace() header is '${lines[0]}'`);
    }
    if (lines[lines.length - 1] !== '') {
        throw new Error('trace() is not newline-terminated');
    }
    return lines.slice(1, -1);
}

// The text of the element with this id.
function text(page, id)
{
    return page.evaluate((i) => document.getElementById(i).textContent, id);
}

// Pauses, resets and advances the page by n clock steps.
async function stepsFromReset(page, n)
{
    return page.evaluate((count) => {
        const demo = window.particleDemo;
        demo.pause();
        demo.reset();
        return demo.advance(count);
    }, n);
}

// Writes the test JPEGs (good, colour, damaged) with the native writer.
function testJpegs()
{
    const writer = process.env.JPEG_WRITER ||
                   path.join(nativeBuild, 'tools', 'simbench', 'tests', 'simbench_write_test_jpegs');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'web-tests-jpegs-'));
    execFileSync(writer, [dir]);
    return dir;
}

module.exports = {
    root, dist, simbench, shippedTerrain, nativeBuild,
    forEachEngine, launchBrowser, openPage, openRunLink, waitFor, text, pageUrl, startServer, native, savedRun, nativeRefusal,
    nativeRows, renumberedRows, nativeStatus, pageRows, stepsFromReset, testJpegs,
};
