// Keyboard and screen readers: Tab reaches every control of each page, each
// with a visible focus; the controls work from the keyboard alone; the
// sliders read out their values with units; the glider's status line is
// spoken through a live region at most once a second; and axe-core (pinned
// in package-lock.json) finds no serious or critical violation.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const terrain = ['--terrain', h.shippedTerrain];

// The focused element and whether its focus can be seen: an outline drawn
// around it.
function focused()
{
    const e = document.activeElement;
    if (!e || e === document.body) {
        return null;
    }
    const style = getComputedStyle(e);
    return {
        id: e.id || e.getAttribute('href') || e.type,
        visible: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
    };
}

// Every control of the page a keyboard should reach (a disabled one takes
// no focus).
function controlIds()
{
    return [...document.querySelectorAll('button, input, select, summary, a')]
        .filter((e) => !e.closest('[hidden]') && !e.disabled)
        .map((e) => e.id || e.getAttribute('href') || e.type);
}

// Tab from the top of the page, once through: Firefox stops showing focus
// rings once focus has gone round through its own window and back.
async function tabThrough(page)
{
    await page.evaluate(() => {
        document.activeElement?.blur();
        window.scrollTo(0, 0);
    });
    const controls = await page.evaluate(controlIds);
    const reached = [];
    for (let k = 0; k < controls.length; ++k) {
        await page.press('Tab');
        reached.push(await page.evaluate(focused));
    }
    return {controls, reached};
}

h.forEachEngine('keyboard and screen readers', (engine) => {
    let browser;
    before(async () => { browser = await h.launchBrowser(engine); });
    after(async () => { await browser?.close(); });

    for (const name of ['flag.html', 'glider.html']) {
        it(`${name}: Tab reaches every control in page order, each with a visible focus`, async () => {
            const page = await h.openPage(browser, name);
            const {controls, reached} = await tabThrough(page);
            assert.deepEqual(reached.map((f) => f?.id), controls, 'Tab goes through the controls in page order');
            assert.deepEqual(reached.filter((f) => !f.visible).map((f) => f.id), [], 'focus without an outline');
            await page.close();
        });

        it(`${name}: axe-core finds no serious or critical violation`, async (t) => {
            const page = await h.openPage(browser, name);
            await page.addScript(axeSource);
            const violations = await page.evaluate(async () => {
                const result = await window.axe.run(document, {resultTypes: ['violations']});
                return result.violations.map((v) => ({id: v.id, impact: v.impact, nodes: v.nodes.length, help: v.help}));
            });
            const serious = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
            assert.deepEqual(serious, [], JSON.stringify(violations));
            for (const v of violations) {
                t.diagnostic(`axe-core, ${v.impact}: ${v.id} (${v.nodes} elements): ${v.help}`);
            }
            await page.close();
        });
    }

    it('flag.html: the buttons and sliders work from the keyboard; a slider reads out its value with its unit', async () => {
        const page = await h.openPage(browser, 'flag.html');
        await page.focus('#pause');
        await page.press('Enter');
        assert.equal(await page.evaluate(() => window.particleDemo.paused()), true);
        await page.focus('#reset');
        await page.press(' ');
        await page.focus('#step');
        await page.press('Enter');
        await page.press(' ');
        assert.equal(await page.evaluate(() => window.particleDemo.stepCount()), 2);
        assert.deepEqual(await h.pageRows(page), h.nativeRows('flag', 2));

        const slider = () => page.evaluate(() => {
            const input = document.getElementById('wind');
            return {value: input.value, spoken: input.getAttribute('aria-valuetext'),
                    shown: document.getElementById('wind-value').textContent,
                    label: input.labels[0].textContent};
        });
        assert.deepEqual(await slider(), {value: '1', spoken: '1.00 × (9, 0.5, 0.2) m/s',
                                          shown: '1.00 × (9, 0.5, 0.2) m/s', label: 'Wind speed'});
        await page.focus('#wind');
        await page.press('ArrowRight');
        await page.press('ArrowRight');
        assert.deepEqual(await slider(), {value: '1.1', spoken: '1.10 × (9, 0.5, 0.2) m/s',
                                          shown: '1.10 × (9, 0.5, 0.2) m/s', label: 'Wind speed'});
        await page.focus('#passes');
        await page.press('End');
        assert.equal(await page.evaluate(() => document.getElementById('passes').getAttribute('aria-valuetext')), '200');
        assert.deepEqual(await page.errors(), []);
        await page.close();
    });

    it('glider.html: the steering buttons work from the keyboard as the keys do', async () => {
        const page = await h.openPage(browser, 'glider.html');
        await h.stepsFromReset(page, 0);
        await page.focus('#key-down');
        for (let k = 0; k < 4; ++k) {
            await page.press(k % 2 ? ' ' : 'Enter');
        }
        await page.evaluate(() => window.particleDemo.advance(300));
        assert.deepEqual(await h.pageRows(page), h.nativeRows('glider', 300, [...terrain, '--keys', '0:DDDD']));
        const label = await page.evaluate(() => document.getElementById('key-down').getAttribute('aria-label'));
        assert.equal(label, 'Pilot back (Down arrow)');
        await page.close();
    });

    it('glider.html: the status line is spoken through a live region, at most once a second', async () => {
        const page = await h.openPage(browser, 'glider.html');
        await page.evaluate(() => window.particleDemo.resume());
        const seen = await page.evaluate(() => new Promise((resolve) => {
            const spoken = document.getElementById('status-spoken');
            const times = [];
            const observer = new MutationObserver(() => times.push(performance.now()));
            observer.observe(spoken, {childList: true, characterData: true, subtree: true});
            setTimeout(() => {
                observer.disconnect();
                resolve({
                    times,
                    role: spoken.getAttribute('role'),
                    text: spoken.textContent,
                    status: document.getElementById('status').textContent,
                    hidden: document.getElementById('status').getAttribute('aria-hidden'),
                });
            }, 4500);
        }));
        assert.equal(seen.role, 'status');
        assert.equal(seen.hidden, 'true', 'the line itself is not read twice');
        assert.match(seen.text, /^Time/);
        assert.ok(seen.times.length >= 2, `${seen.times.length} changes in 4.5 s`);
        const gaps = seen.times.slice(1).map((t, k) => t - seen.times[k]);
        // The observer runs just after each change; a browser may coarsen
        // the clock by a millisecond.
        assert.ok(gaps.every((g) => g >= 995), `changes ${gaps.map(Math.round)} ms apart`);
        await page.close();
    });
});
