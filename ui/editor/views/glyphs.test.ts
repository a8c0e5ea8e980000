import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

const UI = join(__dirname, '..', '..');

/** The code points of the Inter subset that index.html ships, from its unicode-range. */
function interRanges(): [number, number][] {
  const html = readFileSync(join(UI, 'index.html'), 'utf8');
  const face = /@font-face\s*{[^}]*font-family:\s*Inter;[^}]*}/.exec(html)?.[0] ?? '';
  const list = /unicode-range:([^;]*);/.exec(face)?.[1] ?? '';
  return list.split(',').map((part) => {
    const [first, last = first] = part.trim().replace(/^U\+/i, '').split('-');
    return [parseInt(first, 16), parseInt(last, 16)];
  });
}

function vueFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return vueFiles(path);
    return entry.name.endsWith('.vue') ? [path] : [];
  });
}

/** What a template shows outside glyph spans: its text and the strings in its expressions. */
function shownOutsideGlyphs(source: string): string {
  const template = /<template>([\s\S]*)<\/template>/.exec(source)?.[1] ?? '';
  return template.replace(/<span class="glyph">[\s\S]*?<\/span>/g, '').replace(/<[^>]*>/g, ' ');
}

describe('symbols in the views', () => {
  it('reads Inter’s letters from the page', () => {
    expect(interRanges()).toContainEqual([0x0000, 0x00ff]);
  });

  it('sets every character Inter lacks in a glyph span', () => {
    const ranges = interRanges();
    const covered = (code: number) => ranges.some(([first, last]) => code >= first && code <= last);
    const outside = vueFiles(join(UI, 'editor', 'views')).flatMap((file) =>
      [...shownOutsideGlyphs(readFileSync(file, 'utf8'))]
        .filter((char) => !covered(char.codePointAt(0)!))
        .map((char) => `${relative(UI, file)}: ${char}`),
    );
    expect(outside).toEqual([]);
  });
});
