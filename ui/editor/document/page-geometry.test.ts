import { describe, expect, it } from 'vitest';
import { defaultPage, defaultStyle } from './defaults';
import { contentRect, pagePixelSize, spacingAndMarginPx, validatePage } from './page-geometry';
import type { PageSettings } from './types';

const a4 = defaultPage();

describe('validatePage', () => {
  it.each<[string, Partial<PageSettings>, string | null]>([
    ['the default A4 page', {}, null],
    ['an emptied width', { width: Number.NaN }, 'Page size and DPI must be finite numbers.'],
    ['an infinite height', { height: Infinity }, 'Page size and DPI must be finite numbers.'],
    [
      'a width read back from a file as null',
      { width: null as unknown as number },
      'Page size and DPI must be finite numbers.',
    ],
    ['a zero width', { width: 0 }, 'Page size and DPI must be greater than zero.'],
    ['a negative DPI', { dpi: -300 }, 'Page size and DPI must be greater than zero.'],
    [
      'an empty field before a zero one',
      { width: 0, dpi: NaN },
      'Page size and DPI must be finite numbers.',
    ],
    ['DPI 1201', { dpi: 1201 }, 'DPI is capped at 1200.'],
    [
      'A4 at 1200 DPI',
      { dpi: 1200 },
      'Output is too large (9921 x 14031px). Keep it under 30000px per side and 100 MP.',
    ],
    ['exactly 30000 px on a side', { unit: 'px', width: 30000, height: 3333 }, null],
    ['exactly 100 MP', { unit: 'px', width: 10000, height: 10000 }, null],
    [
      'one pixel over 100 MP',
      { unit: 'px', width: 10000, height: 10001 },
      'Output is too large (10000 x 10001px). Keep it under 30000px per side and 100 MP.',
    ],
    [
      'a long thin page',
      { unit: 'px', width: 30001, height: 1 },
      'Output is too large (30001 x 1px). Keep it under 30000px per side and 100 MP.',
    ],
    ['4K at 1200 DPI', { unit: 'px', width: 3840, height: 2160, dpi: 1200 }, null],
  ])('%s', (_, change, message) => {
    expect(validatePage({ ...a4, ...change })).toBe(message);
  });
});

describe('page pixels, spacing and the content rectangle', () => {
  it('measures the default page, its gaps and its inner rectangle', () => {
    expect(pagePixelSize(a4)).toEqual({ width: 2480, height: 3508 });
    expect(spacingAndMarginPx(a4, defaultStyle())).toEqual({ spacing: 35, margin: 59 });
    expect(contentRect(a4, defaultStyle())).toEqual({ x: 59, y: 59, w: 2362, h: 3390 });
  });

  it('converts spacing and margin with the DPI also on a pixel page', () => {
    const story: PageSettings = { ...a4, unit: 'px', width: 1080, height: 1920, dpi: 96 };
    expect(spacingAndMarginPx(story, defaultStyle())).toEqual({ spacing: 11, margin: 19 });
    expect(contentRect(story, defaultStyle())).toEqual({ x: 19, y: 19, w: 1042, h: 1882 });
  });
});
