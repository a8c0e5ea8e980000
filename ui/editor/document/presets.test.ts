// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { defaultPage } from './defaults';
import {
  changeUnit,
  choosePreset,
  outputReadout,
  swapOrientation,
  typedNumber,
} from './page-panel';
import { pagePixelSize } from './page-geometry';
import { matchingPreset } from './presets';
import type { PageSettings } from './types';

function pageFrom(change: Partial<PageSettings> = {}): PageSettings {
  return { ...defaultPage(), ...change };
}

describe('matchingPreset', () => {
  it.each<[string, Partial<PageSettings>, string | null]>([
    ['the default page', {}, 'Print · A4'],
    ['A4 at another DPI', { dpi: 96 }, 'Print · A4'],
    ['A4 typed in inches', { unit: 'in', width: 8.27, height: 11.69 }, 'Print · A4'],
    ['A4 in pixels 2 px off', { unit: 'px', width: 2482, height: 3506 }, 'Print · A4'],
    ['A4 in pixels 3 px off', { unit: 'px', width: 2483, height: 3508 }, null],
    ['A4 landscape', { width: 297, height: 210 }, null],
    [
      '1080 × 1080 px at any DPI',
      { unit: 'px', width: 1080, height: 1080, dpi: 300 },
      'Social · Square post',
    ],
    ['a 4K screen', { unit: 'px', width: 3840, height: 2160, dpi: 96 }, 'Web · 4K landscape'],
    ['an emptied width', { width: Number.NaN }, null],
  ])('%s shows %s', (_, change, name) => {
    expect(matchingPreset(pageFrom(change))?.name ?? null).toBe(name);
  });

  it('takes the first preset in table order when two match', () => {
    // At 96 DPI, 285.75 × 285.75 mm is 1080 × 1080 px, and no print preset comes close.
    const page = pageFrom({ width: 285.75, height: 285.75, dpi: 96 });
    expect(matchingPreset(page)?.name).toBe('Social · Square post');
  });
});

describe('Page panel actions', () => {
  it('Story sets pixels at 96 DPI; in millimetres it is 285.75 × 508 and still Story', () => {
    const page = pageFrom({ exportQuality: 70 });
    choosePreset(page, 'Social · Story');
    expect(page).toEqual({ unit: 'px', width: 1080, height: 1920, dpi: 96, exportQuality: 70 });
    changeUnit(page, 'mm');
    expect(page).toMatchObject({ unit: 'mm', width: 285.75, height: 508, dpi: 96 });
    expect(matchingPreset(page)?.name).toBe('Social · Story');
  });

  it('Letter is 2550 × 3300 px at 300 DPI', () => {
    const page = pageFrom({ unit: 'px', width: 10, height: 10, dpi: 72 });
    choosePreset(page, 'Print · Letter');
    expect(pagePixelSize(page)).toEqual({ width: 2550, height: 3300 });
  });

  it('"Custom…" and the current unit change nothing', () => {
    const page = pageFrom();
    choosePreset(page, '');
    changeUnit(page, 'mm');
    expect(page).toEqual(defaultPage());
  });

  it('"Good" makes A4 1654 × 2339 px and leaves a pixel page its size', () => {
    const a4 = pageFrom({ dpi: 200 });
    expect(outputReadout(a4).size).toBe('1654 × 2339px');
    expect(outputReadout(pageFrom({ unit: 'px', width: 1080, height: 1920, dpi: 200 })).size).toBe(
      '1080 × 1920px',
    );
  });

  it('swapping an A4 page makes it custom', () => {
    const page = pageFrom();
    swapOrientation(page);
    expect(page).toMatchObject({ width: 297, height: 210 });
    expect(matchingPreset(page)).toBeNull();
  });

  it('reads out the size and megapixels, also for an invalid page', () => {
    expect(outputReadout(pageFrom())).toEqual({ size: '2480 × 3508px', megapixels: '8.7' });
    expect(outputReadout(pageFrom({ width: Number.NaN }))).toEqual({
      size: '0 × 3508px',
      megapixels: '0.0',
    });
  });
});

describe('typed numbers', () => {
  it.each<[string, number]>([
    ['210', 210],
    ['12.5', 12.5],
    ['0', 0],
    ['-5', -5],
    ['', Number.NaN],
  ])('"%s" is stored as %d', (typed, stored) => {
    const input = document.createElement('input');
    input.type = 'number';
    input.value = typed;
    expect(typedNumber(input)).toBe(stored);
  });
});
