// The page's help under the screen and README's key tables say the same keys:
// for each of README's tables under "## Keys", the page has a table of the
// same heading whose rows name the same keys in the same order (sections of
// prose alone have none).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.join(path.dirname(fileURLToPath(import.meta.url)), '../..');

// Heading of each table: the keys of each of its rows, as `code` in README.
function readme_keys(markdown) {
  const section = markdown.split(/^## Keys$/m)[1].split(/^## /m)[0];
  return Object.fromEntries(section.split(/^### /m).slice(1).flatMap(part => {
    const [heading, ...lines] = part.split('\n');
    const rows = lines.filter(line => line.startsWith('|')).slice(2);
    if (rows.length === 0) return [];  // prose, no table
    return [[heading.trim(), rows.map(row => [...row.matchAll(/`([^`]+)`/g)].map(match => match[1]))]];
  }));
}

// A key as the page's HTML escapes it.
function unescaped(text) {
  return text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
}

// The same of the page's help: its tables by the heading they follow, keys as <kbd>.
function page_keys(html) {
  return Object.fromEntries([...html.matchAll(/<table data-keys="([^"]+)">([\s\S]*?)<\/table>/g)].map(([, heading, table]) => {
    const rows = [...table.matchAll(/<tr>([\s\S]*?)<\/tr>/g)].map(match => match[1]).filter(row => row.includes('<td>'));
    return [heading, rows.map(row => [...row.matchAll(/<kbd>([^<]+)<\/kbd>/g)].map(match => unescaped(match[1])))];
  }));
}

test('the page\'s help names the keys of README\'s tables, row by row', async () => {
  const readme = readme_keys(await readFile(path.join(ROOT, 'README.md'), 'utf8'));
  const help = page_keys(await readFile(path.join(ROOT, 'web/index.html'), 'utf8'));
  assert.ok(Object.keys(readme).length >= 4, `README's key tables: ${Object.keys(readme)}`);
  assert.deepEqual(help, readme);
});
