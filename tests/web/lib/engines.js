// The three browser engines behind one small interface, so that each check
// has one body that runs in every engine:
//
//   chromium  Debian's Chromium, puppeteer-core over the DevTools protocol,
//             headless, WebGL 2 on SwiftShader
//   firefox   Debian's Firefox ESR, puppeteer-core over WebDriver BiDi,
//             headless but on a private Xvfb (without a display it has no
//             WebGL at all), WebGL 2 on Mesa's llvmpipe
//   webkit    WebKitGTK's MiniBrowser (the engine of Safari), driven by
//             WebKitWebDriver through selenium-webdriver; it has no headless
//             mode, so it always runs on a private Xvfb; Mesa's llvmpipe
//
// A page object offers what the tests need and nothing more: evaluate,
// waitFor, click, keys, mouse, touch, file upload, screenshot, errors.
// What a protocol cannot do is a property the tests ask (page.can.*), so
// that a check is skipped by name, never silently.
'use strict';

const {spawn} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const allEngines = ['chromium', 'firefox', 'webkit'];

// WEB_ENGINES=chromium,webkit runs a subset; the default is all three.
function engines()
{
    const wanted = (process.env.WEB_ENGINES || allEngines.join(',')).split(',').map((e) => e.trim()).filter(Boolean);
    for (const e of wanted) {
        if (!allEngines.includes(e)) {
            throw new Error(`WEB_ENGINES: unknown engine '${e}' (${allEngines.join(', ')})`);
        }
    }
    return wanted;
}

const executables = {
    chromium: process.env.CHROMIUM || '/usr/bin/chromium',
    firefox: process.env.FIREFOX || '/usr/bin/firefox-esr',
    webkitDriver: process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver',
    miniBrowser: process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
};

// The closed network here refuses Chromium's background connections; the
// flags keep it from trying, SwiftShader gives WebGL 2 without a GPU.
const chromiumArgs = [
    '--no-sandbox',
    '--enable-unsafe-swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
];

// Child processes (Xvfb, WebKitWebDriver) of this test process, ended when
// it ends, however it ends.
const children = new Set();
process.on('exit', () => {
    for (const child of children) {
        try { child.kill('SIGTERM'); } catch (error) { /* already gone */ }
    }
});

function track(child)
{
    children.add(child);
    child.once('exit', () => children.delete(child));
    return child;
}

// Private Xvfb servers, one per screen size, started on first use. The
// server picks a free display itself (-displayfd), so that parallel runs
// never race for a number.
const displays = new Map();

function xvfb(width, height)
{
    const key = `${width}x${height}`;
    if (!displays.has(key)) {
        displays.set(key, new Promise((resolve, reject) => {
            const child = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${key}x24`, '+extension', 'GLX',
                                               '-nolisten', 'tcp', '-noreset'],
                                        {stdio: ['ignore', 'ignore', 'pipe', 'pipe']}));
            let log = '';
            let fd = '';
            child.stderr.on('data', (d) => { log += d; });
            child.stdio[3].on('data', (d) => {
                fd += d;
                if (fd.includes('\n')) {
                    // Running, the server keeps no test process alive.
                    child.unref();
                    for (const stream of [child.stderr, child.stdio[3]]) {
                        stream.unref?.();
                    }
                    resolve(`:${fd.trim()}`);
                }
            });
            child.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${log}`)));
        }));
    }
    return displays.get(key);
}

function temporaryDirectory(prefix)
{
    return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// The pages of this process's browsers that are open, each until its
// close() (or its browser's); a test's hooks close what a test left
// (lib/harness.js).
const open = new Set();

function openPages()
{
    return new Set(open);
}

// --- puppeteer-core: Chromium and Firefox ---------------------------------

class PuppeteerPage {
    constructor(engine, page) {
        this.engine = engine;
        this.page = page;
        this.collected = [];
        this.logged = [];
        open.add(this);
        page.once('close', () => open.delete(this));
        page.on('console', (message) => {
            this.logged.push(message.text());
            if (message.type() === 'error') {
                this.collected.push(message.text());
            }
        });
        page.on('pageerror', (error) => this.collected.push(String(error)));
        page.on('requestfailed', (request) => this.collected.push(`request failed: ${request.url()}`));
        page.on('response', (response) => {
            if (response.status() >= 400) {
                this.collected.push(`${response.status()} for ${response.url()}`);
            }
        });
    }
    get can() {
        // Puppeteer's BiDi touch input reaches Firefox's touch events once
        // they are switched on (dom.w3c_touch_events.enabled).
        return {touch: true, console: true, fileInput: true};
    }
    async goto(url) { await this.page.goto(url, {waitUntil: 'load'}); }
    evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
    async addScript(source) { await this.page.evaluate(source); }
    async errors() { return [...this.collected, ...await this.evaluate(pageNotices)]; }
    async consoleMessages() { return [...this.logged]; }
    click(selector) { return this.page.click(selector); }
    focus(selector) { return this.page.focus(selector); }
    press(key) { return this.page.keyboard.press(key); }
    keyDown(key) { return this.page.keyboard.down(key); }
    keyUp(key) { return this.page.keyboard.up(key); }
    mouseMove(x, y) { return this.page.mouse.move(x, y); }
    mouseDown() { return this.page.mouse.down(); }
    mouseUp() { return this.page.mouse.up(); }
    async touchStart(x, y) {
        const handle = await this.page.touchscreen.touchStart(x, y);
        return {move: (mx, my) => handle.move(mx, my), end: () => handle.end()};
    }
    async uploadFile(selector, file) { await (await this.page.$(selector)).uploadFile(file); }
    screenshot() { return this.page.screenshot({type: 'png'}); }
    get closed() { return !open.has(this); }
    async close() {
        open.delete(this);
        await this.page.close();
    }
}

async function puppeteerOptions(engine, {width, height, webgl, wasm})
{
    if (engine === 'chromium') {
        return {
            executablePath: executables.chromium,
            args: [...chromiumArgs, `--window-size=${width},${height}`, ...(webgl ? [] : ['--disable-3d-apis'])],
        };
    }
    return {
        browser: 'firefox',
        executablePath: executables.firefox,
        env: {...process.env, DISPLAY: await xvfb(1280, 1024)},
        extraPrefsFirefox: {
            'dom.w3c_touch_events.enabled': 1,
            'webgl.disabled': !webgl,
            'javascript.options.wasm': wasm,
        },
    };
}

// The browser's pages as test pages; close() ends what this test file
// started.
function puppeteerBrowser(engine, browser, {wasm}, close)
{
    return {
        engine,
        async newPage() {
            const page = await browser.newPage();
            if (!wasm && engine === 'chromium') {
                // Chromium has no switch for it (V8's --no-expose-wasm is
                // not passed on): the global goes before any page script.
                await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
            }
            return new PuppeteerPage(engine, page);
        },
        version: () => browser.version(),
        close,
    };
}

const sharedVariable = (engine) => `WEB_SHARED_${engine.toUpperCase()}`;

async function launchPuppeteer(engine, settings)
{
    const {width, height, ratio, webgl, wasm} = settings;
    const viewport = {width, height, deviceScaleFactor: ratio, hasTouch: engine === 'chromium'};
    const protocolTimeout = 240000;
    const shared = process.env[sharedVariable(engine)];
    if (shared && webgl && wasm) {
        // The run's browser (run.js): a connection of this file's own, and
        // its pages, closed again at the end.
        const browser = await puppeteer.connect({
            browserWSEndpoint: shared,
            protocol: engine === 'firefox' ? 'webDriverBiDi' : 'cdp',
            defaultViewport: viewport,
            protocolTimeout,
        });
        const opened = new Set();
        const wrapped = puppeteerBrowser(engine, browser, settings, async () => {
            for (const page of opened) {
                await page.close().catch(() => {});
            }
            await browser.disconnect();
        });
        const newPage = wrapped.newPage;
        wrapped.newPage = async () => {
            const page = await newPage();
            opened.add(page.page);
            return page;
        };
        return wrapped;
    }
    const profile = temporaryDirectory(`web-tests-${engine}-`);
    const browser = await puppeteer.launch({
        ...await puppeteerOptions(engine, settings),
        headless: true,
        userDataDir: profile,
        protocolTimeout,
        defaultViewport: viewport,
    });
    return puppeteerBrowser(engine, browser, settings, async () => {
        await browser.close();
        fs.rmSync(profile, {recursive: true, force: true});
    });
}

// Starts Chromium and Firefox once for a whole run of the suite (run.js):
// returns the environment that makes launch() connect to them, and a
// function that ends them. Firefox takes one WebDriver BiDi session at a
// time, so this process ends its own and each test file opens one.
async function startShared()
{
    const env = {};
    const closers = [];
    const settings = {width: 1280, height: 1000, ratio: 1, webgl: true, wasm: true};
    for (const engine of engines().filter((e) => e !== 'webkit')) {
        const profile = temporaryDirectory(`web-tests-${engine}-`);
        const browser = await puppeteer.launch({
            ...await puppeteerOptions(engine, settings),
            headless: true,
            userDataDir: profile,
        });
        env[sharedVariable(engine)] = browser.wsEndpoint();
        const child = browser.process();
        if (engine === 'firefox') {
            await browser.disconnect();
        }
        closers.push(async () => {
            if (engine === 'firefox') {
                const ended = new Promise((resolve) => child.once('exit', resolve));
                child.kill('SIGTERM');
                await ended;
            } else {
                await browser.close();
            }
            fs.rmSync(profile, {recursive: true, force: true});
        });
    }
    return {
        env,
        async close() {
            for (const close of closers) {
                await close();
            }
        },
    };
}

// --- WebKitWebDriver and selenium-webdriver: WebKitGTK ---------------------

// A TCP port on 127.0.0.1 that nothing listens on now.
async function freePort()
{
    return new Promise((resolve, reject) => {
        const server = net.createServer();
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const {port} = server.address();
            server.close(() => resolve(port));
        });
    });
}

function driverReady(url)
{
    return new Promise((resolve) => {
        http.get(`${url}/status`, (response) => {
            response.resume();
            response.on('end', () => resolve(response.statusCode === 200));
        }).on('error', () => resolve(false));
    });
}

// The puppeteer key names the tests use, in WebDriver's key codes.
function webdriverKey(Key, name)
{
    const named = {
        ArrowDown: Key.ARROW_DOWN, ArrowUp: Key.ARROW_UP, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
        Escape: Key.ESCAPE, Shift: Key.SHIFT, Tab: Key.TAB, Enter: Key.ENTER, Space: Key.SPACE,
        F1: Key.F1, F2: Key.F2, Home: Key.HOME, End: Key.END,
    };
    if (name in named) {
        return named[name];
    }
    if (name.length === 1) {
        return name;
    }
    throw new Error(`no WebDriver key for '${name}'`);
}

// WebDriver classic has no console and no script that runs before the
// page's own: after each load the page gets a recorder of the console,
// uncaught errors and rejections from then on; what happened before it is
// seen through the page's own notice of an uncaught error (pageNotices).
function installRecorder()
{
    if (window.__recordedErrors) {
        return;
    }
    const recorded = [];
    const logged = [];
    window.__recordedErrors = recorded;
    window.__recordedConsole = logged;
    for (const type of ['log', 'info', 'warn', 'error', 'debug']) {
        const original = console[type].bind(console);
        console[type] = (...args) => {
            const text = args.map(String).join(' ');
            logged.push(text);
            if (type === 'error') {
                recorded.push(text);
            }
            original(...args);
        };
    }
    window.addEventListener('error', (e) => recorded.push(String(e.error || e.message)));
    window.addEventListener('unhandledrejection', (e) => recorded.push(String(e.reason)));
}

// What the page itself tells its visitor went wrong: a page that could not
// start or stopped on an error says so in #notice.
function pageNotices()
{
    const notice = document.getElementById('notice');
    return notice && notice.textContent ? [`page notice: ${notice.textContent}`] : [];
}

class WebDriverPage {
    constructor(browser) {
        this.engine = 'webkit';
        this.browser = browser;
        this.driver = browser.driver;
        this.selenium = browser.selenium;
        open.add(this);
    }
    get can() {
        // WebKitWebDriver takes touch actions but MiniBrowser turns them
        // into mouse events (no touch events in WebKitGTK on a desktop);
        // it has no console access; file inputs take a path as keys.
        return {touch: false, console: false, fileInput: true};
    }
    async goto(url) {
        await this.driver.get(url);
        await this.driver.executeScript(`(${installRecorder})()`);
    }
    async evaluate(fn, ...args) {
        const result = await this.driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
        return result === null ? undefined : result;
    }
    async addScript(source) { await this.driver.executeScript(source); }
    async errors() {
        const recorded = await this.driver.executeScript('return window.__recordedErrors || [];');
        return [...recorded, ...await this.evaluate(pageNotices)];
    }
    consoleMessages() { return this.driver.executeScript('return window.__recordedConsole || [];'); }
    element(selector) { return this.driver.findElement(this.selenium.By.css(selector)); }
    async click(selector) { await (await this.element(selector)).click(); }
    async focus(selector) { await this.driver.executeScript('arguments[0].focus();', await this.element(selector)); }
    actions() { return this.driver.actions({async: true}); }
    async press(key) {
        const k = webdriverKey(this.selenium.Key, key);
        await this.actions().keyDown(k).keyUp(k).perform();
    }
    async keyDown(key) { await this.actions().keyDown(webdriverKey(this.selenium.Key, key)).perform(); }
    async keyUp(key) { await this.actions().keyUp(webdriverKey(this.selenium.Key, key)).perform(); }
    async mouseMove(x, y) {
        await this.actions().move({x: Math.round(x), y: Math.round(y), duration: 0, origin: this.selenium.Origin.VIEWPORT}).perform();
    }
    async mouseDown() { await this.actions().press().perform(); }
    async mouseUp() { await this.actions().release().perform(); }
    async touchStart() { throw new Error('no touch events in WebKitGTK'); }
    async uploadFile(selector, file) { await (await this.element(selector)).sendKeys(file); }
    async screenshot() { return Buffer.from(await this.driver.takeScreenshot(), 'base64'); }
    get closed() { return !open.has(this); }
    async close() {
        // The session's only window stays; the page goes. Closed even when
        // the blank page does not come, so that the next page can open.
        open.delete(this);
        this.browser.open = null;
        await this.driver.get('about:blank');
    }
}

// MiniBrowser has a setting for WebGL but none for WebAssembly, and
// JavaScriptCore's JSC_useWebAssembly in the environment does not reach
// its web process.
const webkitKeepsWebAssembly = 'WebKitGTK cannot be started without WebAssembly';

async function launchWebKit({width, height, ratio, webgl, wasm})
{
    if (!wasm) {
        throw new Error(webkitKeepsWebAssembly);
    }
    const selenium = require('selenium-webdriver');
    selenium.Origin = require('selenium-webdriver/lib/input').Origin;
    // GDK_SCALE sets the device pixel ratio; the screen holds the window's
    // device pixels.
    const display = await xvfb(Math.max(1280, width * ratio), Math.max(1024, height * ratio));
    const port = await freePort();
    const child = track(spawn(executables.webkitDriver, [`--port=${port}`], {
        env: {...process.env, DISPLAY: display, GDK_SCALE: String(ratio)},
        stdio: ['ignore', 'ignore', 'ignore'],
    }));
    const url = `http://127.0.0.1:${port}`;
    for (let tries = 0; !await driverReady(url); ++tries) {
        if (tries > 200 || child.exitCode !== null) {
            throw new Error(`WebKitWebDriver did not start on ${url}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    // Full screen hides MiniBrowser's toolbar (whose width is also the
    // window's least); the window's size is then the viewport's.
    const args = ['--automation', '--full-screen', ...(webgl ? [] : ['--enable-webgl=false'])];
    const driver = await new selenium.Builder().usingServer(url).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {binary: executables.miniBrowser, args},
    }).build();
    await driver.manage().setTimeouts({script: 240000, pageLoad: 120000});
    await driver.manage().window().setRect({x: 0, y: 0, width, height});
    const browser = {
        engine: 'webkit',
        driver,
        selenium,
        open: null,
        async newPage() {
            if (browser.open) {
                throw new Error('one WebKit page at a time: close the last one first');
            }
            browser.open = new WebDriverPage(browser);
            return browser.open;
        },
        version: async () => (await driver.getCapabilities()).get('browserVersion'),
        async close() {
            open.delete(browser.open);
            browser.open = null;
            await driver.quit();
            child.kill('SIGTERM');
        },
    };
    return browser;
}

// Starts an engine with a viewport of width x height CSS pixels at the
// device pixel ratio; webgl: false switches WebGL off, wasm: false
// WebAssembly.
async function launch(engine, {width = 1280, height = 1000, ratio = 1, webgl = true, wasm = true} = {})
{
    const settings = {width, height, ratio, webgl, wasm};
    if (engine === 'webkit') {
        return launchWebKit(settings);
    }
    return launchPuppeteer(engine, settings);
}

module.exports = {allEngines, engines, launch, startShared, openPages, executables, chromiumArgs, webkitKeepsWebAssembly, freePort};
