import { describe, expect, it } from 'vitest';
import type { FramedPhoto, Rect } from '../../arrange';
import { cellPrintPpi, softCellText, softPhotosText } from './print-resolution';

function photo(width: number, height: number): FramedPhoto {
  return { width, height, faces: [], focusX: 0.5, focusY: 0.5 };
}

function cell(w: number, h: number): Rect {
  return { x: 40, y: 60, w, h };
}

describe('the print resolution of a placed photo', () => {
  it.each([
    // A 12 MP photo across a 4 × 3 inch cell at 300 dpi: 4000 pixels over 4 inches.
    { photo: photo(4000, 3000), cell: cell(1200, 900), fit: 'cover', dpi: 300, ppi: 1000 },
    // A 1200-pixel photo over 8 inches: exactly at the limit.
    { photo: photo(1200, 800), cell: cell(2400, 1600), fit: 'cover', dpi: 300, ppi: 150 },
    // A phone screenshot enlarged into a big cell.
    { photo: photo(768, 1024), cell: cell(2400, 3200), fit: 'cover', dpi: 300, ppi: 96 },
    // An upright photo cut to a wide cell: only its middle shows, enlarged three times.
    { photo: photo(800, 1200), cell: cell(2400, 1200), fit: 'cover', dpi: 300, ppi: 100 },
    // The same photo whole inside the wide cell is no larger than itself.
    { photo: photo(800, 1200), cell: cell(2400, 1200), fit: 'contain', dpi: 300, ppi: 300 },
    // The page's DPI is what the cell's pixels mean on paper.
    { photo: photo(1000, 1000), cell: cell(500, 500), fit: 'cover', dpi: 96, ppi: 192 },
  ])('$photo.width × $photo.height in $cell.w × $cell.h ($fit, $dpi dpi): $ppi ppi', (c) => {
    expect(cellPrintPpi(c.photo, c.cell, c.fit, c.dpi)).toBe(c.ppi);
  });

  it('counts a zoomed-in photo at its zoom', () => {
    const zoomed = { ...photo(1200, 800), manual: true, zoom: 2 };
    expect(cellPrintPpi(zoomed, cell(2400, 1600), 'cover', 300)).toBe(75);
  });

  it('says how soft in the program’s words', () => {
    expect(softCellText(96)).toBe('Prints at 96 ppi: may look soft');
    expect(softPhotosText(0)).toBeNull();
    expect(softPhotosText(1)).toBe('1 photo prints below 150 ppi');
    expect(softPhotosText(2)).toBe('2 photos print below 150 ppi');
  });
});
