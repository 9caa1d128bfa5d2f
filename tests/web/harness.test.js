// The harness: a test's page is closed after it whatever its outcome, so
// that a failed check does not fail the tests after it (WebKit has one page
// at a time). The failing test runs in a node of its own, as the suite's
// files do.
'use strict';

const assert = require('node:assert/strict');
const {spawn} = require('node:child_process');
const path = require('node:path');
const {it} = require('node:test');
const engines = require('./lib/engines');

// The runner's own child protocol (NODE_TEST_CONTEXT) gives way to TAP.
const env = {...process.env};
delete env.NODE_TEST_CONTEXT;

it(`after a test that failed with its page open, the next one opens a page (${engines.engines().join(', ')})`, async () => {
    const child = spawn(process.execPath, ['--test-reporter=tap', '--test', path.join('fixtures', 'page-left-open.js')],
                        {cwd: __dirname, env, stdio: ['ignore', 'pipe', 'pipe']});
    let output = '';
    child.stdout.on('data', (data) => { output += data; });
    child.stderr.on('data', (data) => { output += data; });
    const status = await new Promise((resolve) => child.once('exit', resolve));
    const results = output.split('\n').map((line) => line.trim()).filter((line) => /^(not )?ok \d+ - /.test(line))
        .map((line) => line.replace(/ \d+ - /, ' - '));
    const count = (line) => results.filter((r) => r === line).length;
    const n = engines.engines().length;
    assert.equal(count('not ok - fails with its page open'), n, output);
    assert.equal(count('ok - the next test opens a page'), n, output);
    assert.equal(status, 1);
});
