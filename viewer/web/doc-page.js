#!/usr/bin/env node
// Makes a Markdown page of docs/ a page of its own for dist/web, one file
// that opens from file:// with nothing fetched: the Markdown converted by
// the pinned converter (package.json), every picture it shows put inside as
// a data: URL, headings given the ids the docs' links use (#the-plots-...),
// and links to the repository's other files said in words, since the
// built pages do not carry them.
//   node doc-page.js IN.md OUT.html TITLE
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {Marked} = require('marked');

const [input, output, title] = process.argv.slice(2);
if (!input || !output || !title) {
    console.error('usage: doc-page.js IN.md OUT.html TITLE');
    process.exit(2);
}
const docs = path.dirname(path.resolve(input));
const repository = path.resolve(docs, '..');

function escapeHtml(text)
{
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// A heading's id as the docs' links write it: lower case, punctuation
// dropped, spaces as hyphens; a repeated one numbered.
const ids = new Map();
function slug(text)
{
    const base = text.toLowerCase().replace(/<[^>]*>/g, '').replace(/[^\p{L}\p{N}\- _]/gu, '').replace(/ /g, '-');
    const seen = ids.get(base) || 0;
    ids.set(base, seen + 1);
    return seen === 0 ? base : `${base}-${seen}`;
}

const types = {'.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.svg': 'image/svg+xml', '.webp': 'image/webp'};
const local = (href) => !/^[a-z][a-z0-9+.-]*:/i.test(href) && !href.startsWith('#') && !href.startsWith('/');

const marked = new Marked({
    gfm: true,
    renderer: {
        heading({tokens, depth}) {
            const inner = this.parser.parseInline(tokens);
            return `<h${depth} id="${escapeHtml(slug(inner))}">${inner}</h${depth}>\n`;
        },
        image({href, title: imageTitle, text}) {
            const file = path.resolve(docs, decodeURI(href));
            const type = types[path.extname(file).toLowerCase()];
            if (!local(href) || !type || !file.startsWith(repository + path.sep) || !fs.existsSync(file)) {
                throw new Error(`${input}: the picture ${href} is not a file of the repository`);
            }
            const data = fs.readFileSync(file).toString('base64');
            const t = imageTitle ? ` title="${escapeHtml(imageTitle)}"` : '';
            return `<img src="data:${type};base64,${data}" alt="${escapeHtml(text)}"${t}>`;
        },
        link({href, title: linkTitle, tokens}) {
            const inner = this.parser.parseInline(tokens);
            if (!local(href)) {
                const t = linkTitle ? ` title="${escapeHtml(linkTitle)}"` : '';
                return `<a href="${escapeHtml(href)}"${t}>${inner}</a>`;
            }
            const where = path.relative(repository, path.resolve(docs, decodeURI(href.split('#')[0])));
            return `${inner} <span class="in-repository">(${escapeHtml(where.split(path.sep).join('/'))} in the source)</span>`;
        },
    },
});

const body = marked.parse(fs.readFileSync(input, 'utf8'));
const page = `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>
  body { font-family: sans-serif; margin: 0 auto; padding: 8px 16px; max-width: 900px; background: #f4f4f4; color: #222; line-height: 1.45; }
  img { max-width: 100%; height: auto; background: #fff; }
  pre { background: #fff; padding: 6px; overflow-x: auto; }
  code { font-size: 0.92em; }
  table { border-collapse: collapse; background: #fff; display: block; overflow-x: auto; }
  th, td { border: 1px solid #bbb; padding: 2px 6px; vertical-align: top; }
  .in-repository { color: #555; font-size: 0.9em; }
  a { color: #225; }
</style>
</head>
<body>
<nav><a href="flag.html">The flag page</a> · <a href="glider.html">The glider page</a> · <a href="index.html">Both demos</a></nav>
<main>
${body}</main>
</body>
</html>
`;
fs.mkdirSync(path.dirname(output), {recursive: true});
fs.writeFileSync(output, page);
