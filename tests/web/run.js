#!/usr/bin/env node
// Runs the browser suite, node --test over every *.test.js here (arguments
// go to node --test), with one Chromium and one Firefox for the whole run:
// each test file connects to them instead of starting its own, which in
// Firefox costs seconds each time. Files that need a browser set up
// otherwise (WebGL or WebAssembly switched off) still start their own, and
// so does WebKit, whose driver starts a browser per session anyway.
// `node --test` alone runs the same tests, each file with its own browsers.
'use strict';

const {spawn} = require('node:child_process');
const engines = require('./lib/engines');

(async () => {
    console.log(`browser suite under node ${process.version} (${process.execPath}): ${engines.engines().join(', ')}`);
    const shared = await engines.startShared();
    let code = 1;
    try {
        const child = spawn(process.execPath, ['--test', ...process.argv.slice(2)], {
            cwd: __dirname,
            stdio: 'inherit',
            env: {...process.env, ...shared.env},
        });
        code = await new Promise((resolve) => child.once('exit', (status) => resolve(status ?? 1)));
    } finally {
        await shared.close();
    }
    process.exit(code);
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
