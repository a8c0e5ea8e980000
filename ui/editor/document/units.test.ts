import { describe, expect, it } from 'vitest';
import { convertPageUnit } from './page-geometry';
import type { LengthUnit, PageSettings } from './types';
import { convertLength, toPixels } from './units';

function page(unit: LengthUnit, width: number, height: number, dpi: number): PageSettings {
  return { unit, width, height, dpi, exportQuality: 92 };
}

describe('toPixels', () => {
  it.each<[number, LengthUnit, number, number]>([
    [210, 'mm', 300, 2480],
    [297, 'mm', 300, 3508],
    [3, 'mm', 300, 35],
    [5, 'mm', 300, 59],
    [3, 'mm', 96, 11],
    [5, 'mm', 96, 19],
    [8.5, 'in', 300, 2550],
    [1080.5, 'px', 72, 1081],
    [1080.49, 'px', 72, 1080],
    // Halves round towards positive infinity, also below zero.
    [-2.5, 'px', 96, -2],
    [0.5, 'in', 1, 1],
  ])('%d %s at %d DPI is %d px', (value, unit, dpi, pixels) => {
    expect(toPixels(value, unit, dpi)).toBe(pixels);
  });

  it('divides millimetres by 25.4 before multiplying by the DPI', () => {
    // 127 mm at 0.3 DPI: (127 / 25.4) × 0.3 = 1.5 → 2; multiplying first gives 1.4999… → 1.
    expect(toPixels(127, 'mm', 0.3)).toBe(2);
  });

  it('counts an emptied field as 0 pixels', () => {
    expect(toPixels(Number.NaN, 'mm', 300)).toBe(0);
    expect(toPixels(210, 'mm', Number.NaN)).toBe(0);
  });
});

describe('convertLength and convertPageUnit', () => {
  it.each<[number, LengthUnit, LengthUnit, number, number]>([
    [25.4, 'mm', 'in', 300, 1],
    [2, 'in', 'px', 150, 300],
    [1080, 'px', 'mm', 96, 285.75],
    [7, 'px', 'px', 0, 7],
  ])('%d %s is %d %s at %d DPI', (value, from, to, dpi, expected) => {
    expect(convertLength(value, from, to, dpi)).toBeCloseTo(expected, 10);
  });

  it('rounds pixels to whole numbers and lengths to two decimals; a round trip may drift', () => {
    const a4 = page('mm', 210, 297, 300);
    const inPixels = convertPageUnit(a4, 'px');
    expect(inPixels).toEqual({ width: 2480, height: 3508 });
    expect(convertPageUnit(page('px', 2480, 3508, 300), 'mm')).toEqual({
      width: 209.97,
      height: 297.01,
    });
  });

  it('gives the Story preset as 285.75 × 508 mm', () => {
    expect(convertPageUnit(page('px', 1080, 1920, 96), 'mm')).toEqual({
      width: 285.75,
      height: 508,
    });
  });
});
