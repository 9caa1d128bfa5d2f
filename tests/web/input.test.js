// Mouse, Shift and touch drags turn and zoom the camera by the desktop's
// rules: 4 pixels per degree, 10 pixels per unit, elevation within [0, 90],
// distance within [2, 1000], each event's sum stored in single precision.
'use strict';

const assert = require('node:assert/strict');
const {after, before, it} = require('node:test');
const h = require('./lib/harness');

const f = Math.fround;

// The desktop's orbit camera, event by event.
class Camera {
    constructor() {
        this.distance = 10;
        this.elevation = 30;
        this.azimuth = -170;
    }
    turn(dx, dy) {
        this.elevation = Math.min(90, Math.max(0, f(this.elevation + 0.25 * dy)));
        this.azimuth = f(this.azimuth - 0.25 * dx);
    }
    zoom(dy) {
        this.distance = Math.min(1000, Math.max(2, f(this.distance + 0.1 * dy)));
    }
}

// Offsets from a drag's start, one motion event each. Every path stays
// inside the viewport, as WebDriver's input actions require.
function moves(steps) {
    const points = [];
    let x = 0;
    let y = 0;
    for (const [dx, dy, count] of steps) {
        for (let k = 0; k < count; ++k) {
            x += dx;
            y += dy;
            points.push([x, y]);
        }
    }
    return points;
}

function expectCamera(actual, expected, what) {
    assert.deepEqual(
        {distance: actual.distance, elevation: actual.elevation, azimuth: actual.azimuth},
        {distance: expected.distance, elevation: expected.elevation, azimuth: expected.azimuth}, what);
}

h.forEachEngine('camera input', (engine) => {
    let browser;
    let page;
    let centre;
    const camera = new Camera();

    before(async () => {
        browser = await h.launchBrowser(engine);
        page = await h.openPage(browser, 'flag.html', {size: '400x400'});
        // The desktop program's camera, which the drags are checked against.
        await page.evaluate(() => { window.particleDemo.pause(); window.particleDemo.desktopCamera(); });
        centre = await page.evaluate(() => {
            const box = document.getElementById('view').getBoundingClientRect();
            return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
        });
    });
    after(async () => { await browser?.close(); });

    const cameraNow = () => page.evaluate(() => window.particleDemo.camera());

    // A drag with the left button along path from the canvas centre moved
    // by from, Shift held at the press when zoom is set. Returns the page's
    // camera afterwards.
    async function mouseDrag(path, zoom, from = [0, 0]) {
        const cx = centre[0] + from[0];
        const cy = centre[1] + from[1];
        await page.mouseMove(cx, cy);
        if (zoom) {
            await page.keyDown('Shift');
        }
        await page.mouseDown();
        let last = [0, 0];
        for (const [x, y] of path) {
            await page.mouseMove(cx + x, cy + y);
            const dx = last[0] - x;
            const dy = last[1] - y;
            if (zoom) {
                camera.zoom(dy);
            } else {
                camera.turn(dx, dy);
            }
            last = [x, y];
        }
        await page.mouseUp();
        if (zoom) {
            await page.keyUp('Shift');
        }
        return cameraNow();
    }

    it('starts at distance 10, elevation 30, azimuth -170', async () => {
        expectCamera(await cameraNow(), camera, 'initial camera');
    });

    it('a left drag 8 up and 8 right adds 2 degrees to elevation and azimuth', async () => {
        expectCamera(await mouseDrag(moves([[2, -2, 4]]), false), camera, 'small turn');
        assert.equal(camera.elevation, 32);
        assert.equal(camera.azimuth, -168);
    });

    it('elevation stops at 90 and comes back down from there', async () => {
        // 280 pixels up is 70 degrees: 32 + 70 stops at 90; then 4 down: 89.
        expectCamera(await mouseDrag(moves([[0, -20, 9], [-3, -10, 10], [0, 2, 2]]), false, [0, 150]), camera,
                     'up to the top');
        assert.equal(camera.elevation, 89);
        // 400 pixels down: 89 - 100 stops at 0.
        expectCamera(await mouseDrag(moves([[0, 20, 9], [5, 20, 9], [0, 5, 3]]), false, [0, -150]), camera,
                     'down to the bottom');
        assert.equal(camera.elevation, 0);
    });

    it('a Shift-drag zooms: 10 pixels up is one unit out, and down stops at 2', async () => {
        expectCamera(await mouseDrag(moves([[0, -10, 3]]), true), camera, 'zoom out');
        expectCamera(await mouseDrag(moves([[0, 15, 12], [1, 3, 10]]), true), camera, 'zoom in to the limit');
        assert.equal(camera.distance, 2);
    });

    it('Shift pressed during a turning drag keeps turning', async () => {
        const [cx, cy] = centre;
        await page.mouseMove(cx, cy);
        await page.mouseDown();
        await page.keyDown('Shift');
        await page.mouseMove(cx - 40, cy - 20);
        camera.turn(40, 20);
        await page.mouseUp();
        await page.keyUp('Shift');
        expectCamera(await cameraNow(), camera, 'still a turn');
    });

    // WebKitGTK on a desktop has no touch events: its driver's touch
    // actions arrive as mouse events, which the drags above test.
    const touch = {skip: engine === 'webkit' ? 'no touch events in WebKitGTK' : false};

    it('one finger turns as the mouse does', touch, async () => {
        const [cx, cy] = centre;
        const finger = await page.touchStart(cx, cy);
        let last = [0, 0];
        for (const [x, y] of moves([[4, -6, 10]])) {
            await finger.move(cx + x, cy + y);
            camera.turn(last[0] - x, last[1] - y);
            last = [x, y];
        }
        await finger.end();
        expectCamera(await cameraNow(), camera, 'touch turn');
    });

    it('two fingers pinch: each pixel of spread is a pixel of Shift-drag down', touch, async () => {
        const [cx, cy] = centre;
        // Apart: zoom in, down to the limit; then together: zoom out. The
        // fingers move one at a time, one event each.
        const spreads = [];
        for (let half = 20; half <= 150; half += 10) {
            spreads.push(half);
        }
        for (let half = 140; half >= 30; half -= 5) {
            spreads.push(half);
        }
        let left = cx - spreads[0];
        let right = cx + spreads[0];
        const a = await page.touchStart(left, cy);
        const b = await page.touchStart(right, cy);
        let distance = right - left;
        for (const half of spreads.slice(1)) {
            left = cx - half;
            await a.move(left, cy);
            camera.zoom(-((right - left) - distance));
            distance = right - left;
            right = cx + half;
            await b.move(right, cy);
            camera.zoom(-((right - left) - distance));
            distance = right - left;
        }
        await b.end();
        await a.end();
        expectCamera(await cameraNow(), camera, 'pinch');
        assert.ok(camera.distance > 2, 'the pinch went out again after the limit');
        assert.deepEqual(await page.errors(), []);
    });
});
