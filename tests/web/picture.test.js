// The page draws what the desktop draws: the same state, camera and size
// rendered by the desktop views (Mesa under Xvfb, tools/render-frame) and
// by the page in each engine (Chromium: SwiftShader; Firefox and WebKit:
// Mesa's llvmpipe, the desktop's own rasteriser) agree pixel by pixel
// within a stated tolerance. The glider's bitmap status line, which the page
// shows as HTML, is masked out. Both pictures are saved side by side
// (PICTURE_DIR, default build/web-pictures, one set per engine) for the
// README, with the figures in NAME-ENGINE-agreement.txt.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const h = require('./lib/harness');

const renderFrame = process.env.RENDER_FRAME || path.join(h.nativeBuild, 'tools', 'render-frame', 'render-frame');
const outDir = process.env.PICTURE_DIR || path.join(h.nativeBuild, 'web-pictures');

// A pixel differs when any channel differs by more than this many levels
// (of 255): smooth shading computed in single precision by two different
// rasterisers leaves one or two levels everywhere.
const levels = 8;
// The share of pixels allowed to differ: the two rasterisers may cover a
// pixel on a triangle's edge differently. Measured: 0.005 % (flag) and
// 0.012 % (glider); a missing pole is 0.25 %.
const allowedShare = 0.001;

// The status line's band: baseline 2.5 % of the height above the bottom
// (raster position y = -3.8 at depth 10 of a +-4 view), 18-pixel font.
const statusBand = (height) => Math.ceil(0.025 * height) + 24;

const scenes = [
    {name: 'flag', page: 'flag.html', width: 800, height: 600, steps: 150, terrain: [], maskRows: 0},
    {name: 'glider', page: 'glider.html', width: 640, height: 480, steps: 300,
     terrain: ['--terrain', h.shippedTerrain], maskRows: statusBand(480)},
];

// The desktop's frame of each scene, rendered once per run.
const desktopFrames = new Map();
function desktopFrame(s)
{
    if (!desktopFrames.has(s.name)) {
        const file = path.join(outDir, `${s.name}-desktop.png`);
        execFileSync(path.join(h.root, 'tests', 'support', 'with-xvfb.sh'),
                     [renderFrame, s.name, String(s.steps), String(s.width), String(s.height), file, ...s.terrain],
                     {stdio: ['ignore', 'ignore', 'pipe']});
        desktopFrames.set(s.name, `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`);
    }
    return desktopFrames.get(s.name);
}

// At a device pixel ratio of 2 the page's canvas of W/2 x H/2 CSS pixels
// has the desktop's W x H pixels: the same picture at twice the size.
h.forEachEngine('pictures agree with the desktop', (engine) => {
    for (const ratio of [1, 2]) {
        describe(`at device pixel ratio ${ratio}`, () => {
            let browser;
            before(async () => {
                browser = await h.launchBrowser(engine, {ratio});
                fs.mkdirSync(outDir, {recursive: true});
            });
            after(async () => { await browser?.close(); });

            for (const s of scenes) {
                const css = `${s.width / ratio}x${s.height / ratio}`;
                it(`${s.name}: step ${s.steps}, ${css} CSS pixels, at most ${allowedShare * 100} % of pixels off by more than ${levels} levels`, async (t) => {
                    const desktop = desktopFrame(s);
                    const tag = ratio === 1 ? engine : `${engine}-ratio-${ratio}`;

                    const page = await h.openPage(browser, s.page, {size: css});
                    // The desktop program's camera, not the page's framing.
                    await page.evaluate(() => { window.particleDemo.pause(); window.particleDemo.desktopCamera(); });
                    await h.stepsFromReset(page, s.steps);
                    const result = await page.evaluate(async (desktopUrl, maskRows, threshold) => {
                        window.particleDemo.draw();
                        const canvas = document.getElementById('view');
                        const browserUrl = canvas.toDataURL('image/png');
                        const load = (url) => new Promise((resolve, reject) => {
                            const image = new Image();
                            image.onload = () => resolve(image);
                            image.onerror = reject;
                            image.src = url;
                        });
                        const [a, b] = await Promise.all([load(desktopUrl), load(browserUrl)]);
                        const w = a.width;
                        const h = a.height;
                        const pixels = (image) => {
                            const c = document.createElement('canvas');
                            c.width = w;
                            c.height = h;
                            const g = c.getContext('2d');
                            g.drawImage(image, 0, 0);
                            return g.getImageData(0, 0, w, h).data;
                        };
                        const pa = pixels(a);
                        const pb = pixels(b);
                        let compared = 0;
                        let differing = 0;
                        let worst = 0;
                        // Pixels not of the corner's colour (the clear colour): the
                        // scene is there at all.
                        let drawn = 0;
                        for (let y = 0; y < h - maskRows; ++y) {
                            for (let x = 0; x < w; ++x) {
                                const k = 4 * (y * w + x);
                                const d = Math.max(Math.abs(pa[k] - pb[k]), Math.abs(pa[k + 1] - pb[k + 1]),
                                                   Math.abs(pa[k + 2] - pb[k + 2]));
                                compared += 1;
                                if (pa[k] !== pa[0] || pa[k + 1] !== pa[1] || pa[k + 2] !== pa[2]) {
                                    drawn += 1;
                                }
                                worst = Math.max(worst, d);
                                if (d > threshold) {
                                    differing += 1;
                                }
                            }
                        }
                        // Side by side, desktop on the left, for the README.
                        const gap = 8;
                        const both = document.createElement('canvas');
                        both.width = 2 * w + gap;
                        both.height = h;
                        const g = both.getContext('2d');
                        g.fillStyle = '#fff';
                        g.fillRect(0, 0, both.width, h);
                        g.drawImage(a, 0, 0);
                        g.drawImage(b, w + gap, 0);
                        return {
                            size: [w, h, b.width, b.height],
                            compared, differing, worst, drawn,
                            browserUrl,
                            bothUrl: both.toDataURL('image/png'),
                        };
                    }, desktop, s.maskRows, levels);
                    const save = (file, url) => fs.writeFileSync(path.join(outDir, file),
                                                                  Buffer.from(url.replace(/^data:image\/png;base64,/, ''), 'base64'));
                    save(`${s.name}-${tag}.png`, result.browserUrl);
                    save(`${s.name}-${tag}-side-by-side.png`, result.bothUrl);
                    const share = result.differing / result.compared;
                    const figure = `${s.name} in ${engine} at ratio ${ratio}: ${result.differing} of ${result.compared} pixels (${(100 * share).toFixed(3)} %) ` +
                                   `differ by more than ${levels} levels; largest difference ${result.worst}`;
                    t.diagnostic(figure);
                    fs.writeFileSync(path.join(outDir, `${s.name}-${tag}-agreement.txt`), `${figure}\n`);
                    assert.deepEqual(result.size, [s.width, s.height, s.width, s.height]);
                    assert.ok(result.drawn > 0.3 * result.compared, `only ${result.drawn} pixels drawn`);
                    assert.ok(share <= allowedShare, figure);
                    assert.deepEqual(await page.errors(), []);
                    await page.close();
                });
            }
        });
    }
});

