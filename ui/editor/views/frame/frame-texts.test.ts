import { describe, expect, it } from 'vitest';
import type { ProgressInfo } from '../../document/types';
import { photoCountText, progressFraction, progressText } from './frame-texts';

const progress = (current: number, total: number, detail = '', label = 'Detecting faces') =>
  ({ label, current, total, detail }) satisfies ProgressInfo;

describe('progress bar', () => {
  it.each<[ProgressInfo, string, number]>([
    [progress(3, 12, 'IMG_0042.jpg'), 'Detecting faces… 3 of 12, IMG_0042.jpg', 0.25],
    [progress(5, 40, '', 'Exporting'), 'Exporting… 5 of 40', 0.125],
    [progress(0, 0), 'Detecting faces… 0 of 0', 0],
    [progress(7, 5), 'Detecting faces… 7 of 5', 1],
  ])('%o reads "%s" and fills %d', (info, text, fraction) => {
    expect(progressText(info)).toBe(text);
    expect(progressFraction(info)).toBe(fraction);
  });
});

describe('photo count', () => {
  it.each([
    [0, '0 photos'],
    [1, '1 photo'],
    [2, '2 photos'],
  ])('%d reads "%s"', (count, text) => {
    expect(photoCountText(count)).toBe(text);
  });
});
