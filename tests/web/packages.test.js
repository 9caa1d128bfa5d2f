// The suite's node packages run under Debian 12's own node as well as under
// a newer one: npm ci, run by whatever npm is installed, says nothing of a
// package that wants a newer node than the one the suite runs under.
'use strict';

const assert = require('node:assert/strict');
const {it} = require('node:test');
const semver = require('semver');
const lock = require('./package-lock.json');

// Debian 12's node, the oldest the suite runs under.
const debianNode = '18.20.4';

it(`every package in the lock file declares engines that take node ${debianNode} and this node (${process.version})`, () => {
    const refused = [];
    const nodes = new Set([debianNode, process.version.replace(/^v/, '')]);
    for (const [where, entry] of Object.entries(lock.packages)) {
        const wanted = entry.engines?.node;
        for (const version of nodes) {
            if (wanted && !semver.satisfies(version, wanted)) {
                refused.push(`${where} ${entry.version} wants node ${wanted}, not ${version}`);
            }
        }
    }
    assert.deepEqual(refused, []);
});
