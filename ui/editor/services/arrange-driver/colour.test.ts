import { describe, expect, it } from 'vitest';
import { dominantColour, hueSaturation, keyForColour, relativeLuminance } from './colour';

const pixels = (...rgba: number[][]) => Uint8ClampedArray.from(rgba.flat());

describe('colour keys', () => {
  it.each([
    ['white', { r: 255, g: 255, b: 255 }, 'hue', 360],
    ['black', { r: 0, g: 0, b: 0 }, 'hue', 420],
    ['red', { r: 255, g: 0, b: 0 }, 'hue', 0],
    ['magenta', { r: 255, g: 0, b: 255 }, 'hue', 300],
    ['green', { r: 0, g: 200, b: 0 }, 'hue', 120],
    ['blue', { r: 0, g: 0, b: 255 }, 'hue', 240],
    ['red', { r: 255, g: 0, b: 0 }, 'luminance', 0.7874],
    ['white', { r: 255, g: 255, b: 255 }, 'luminance', 0],
    ['black', { r: 0, g: 0, b: 0 }, 'luminance', 1],
  ] as const)('%s in "%s" mode has key %d', (_, colour, mode, key) => {
    expect(keyForColour(colour, mode)).toBeCloseTo(key, 10);
  });

  it('sorts pale colours with the greys, light before dark', () => {
    const paleBlue = { r: 200, g: 210, b: 220 }; // saturation 0.09
    const darkGrey = { r: 60, g: 60, b: 60 };
    expect(hueSaturation(paleBlue).saturation).toBeLessThan(0.15);
    expect(keyForColour(paleBlue, 'hue')).toBeGreaterThan(360);
    expect(keyForColour(paleBlue, 'hue')).toBeLessThan(keyForColour(darkGrey, 'hue'));
  });

  it('gives an unread photo the middle of each scale', () => {
    expect(keyForColour(undefined, 'luminance')).toBe(0.5);
    expect(keyForColour(undefined, 'hue')).toBe(180);
  });

  it('linearises dark channels on the straight part of the sRGB curve', () => {
    expect(relativeLuminance({ r: 10, g: 10, b: 10 })).toBeCloseTo(10 / 255 / 12.92, 12);
    expect(relativeLuminance({ r: 128, g: 128, b: 128 })).toBeCloseTo(0.2158605, 6);
  });
});

describe('dominantColour', () => {
  it('takes the mean of the fullest bin, rounding halves up', () => {
    const colour = dominantColour(
      pixels([16, 32, 48, 255], [17, 33, 48, 255], [200, 0, 0, 255], [16, 32, 49, 128]),
    );
    // Bin (1, 2, 3) holds three pixels: means 16.33, 32.33 and 48.33.
    expect(colour).toEqual({ r: 16, g: 32, b: 48 });
    expect(dominantColour(pixels([0, 0, 1, 255], [0, 0, 2, 255]))).toEqual({ r: 0, g: 0, b: 2 });
  });

  it('skips pixels with alpha below 128 and, of equal bins, keeps the one seen first', () => {
    const colour = dominantColour(
      pixels([0, 0, 255, 127], [0, 0, 255, 0], [0, 255, 0, 255], [255, 0, 0, 255]),
    );
    expect(colour).toEqual({ r: 0, g: 255, b: 0 });
  });

  it('is black for a fully transparent sample', () => {
    expect(dominantColour(pixels([255, 255, 255, 0], [9, 9, 9, 100]))).toEqual({
      r: 0,
      g: 0,
      b: 0,
    });
  });
});
