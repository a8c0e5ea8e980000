import { describe, expect, it } from 'vitest';
import { defaultBox, defaultBoxText } from '../../document/defaults';
import type { BoxCenterpiece } from '../../document/types';
import { drawBox, roundedRectPath, type BoxContext } from './draw-box';

/** Records path building and painting as short strings. */
function recordingContext() {
  const calls: string[] = [];
  const context = {
    font: '400 10px sans-serif',
    fillStyle: '',
    strokeStyle: '',
    lineWidth: 1,
    textAlign: 'start',
    textBaseline: 'alphabetic',
    measureText: (text: string) => ({ width: text.length }) as TextMetrics,
    fillText: (text: string) => calls.push(`text ${text}`),
    beginPath: () => calls.push('begin'),
    moveTo: (x: number, y: number) => calls.push(`move ${x} ${y}`),
    arcTo(x1: number, y1: number, _x2: number, _y2: number, r: number) {
      // As the real canvas does.
      if (r < 0) throw new DOMException('The index is not in the allowed range.', 'IndexSizeError');
      calls.push(`arc ${x1} ${y1} r${r}`);
    },
    closePath: () => calls.push('close'),
    rect: (x: number, y: number, w: number, h: number) => calls.push(`rect ${x} ${y} ${w} ${h}`),
    fill() {
      calls.push(`fill ${this.fillStyle}`);
    },
    stroke() {
      calls.push(`stroke ${this.strokeStyle} ${this.lineWidth}`);
    },
    clip: () => calls.push('clip'),
    save: () => calls.push('save'),
    restore: () => calls.push('restore'),
  };
  return { context: context as unknown as BoxContext, calls };
}

const box = (extra: Partial<BoxCenterpiece>): BoxCenterpiece => ({ ...defaultBox(), ...extra });

describe('drawBox', () => {
  it('fills a rounded box and strokes its border inside the edge', () => {
    const { context, calls } = recordingContext();
    drawBox(
      context,
      box({ bg: '#f2efe9', radius: 0.1, borderWidth: 0.02, borderColor: '#d2cbc0' }),
      {
        x: 0,
        y: 0,
        w: 400,
        h: 200,
      },
    );
    // Radius 20 px; a 4 px border follows the path inset by 2 px with radius 18.
    expect(calls).toEqual([
      'begin',
      'move 20 0',
      'arc 400 0 r20',
      'arc 400 200 r20',
      'arc 0 200 r20',
      'arc 0 0 r20',
      'close',
      'fill #f2efe9',
      'begin',
      'move 20 2',
      'arc 398 2 r18',
      'arc 398 198 r18',
      'arc 2 198 r18',
      'arc 2 2 r18',
      'close',
      'stroke #d2cbc0 4',
    ]);
  });

  it('draws a circle for a square box with radius one half', () => {
    const { context, calls } = recordingContext();
    drawBox(context, box({ radius: 0.5, borderWidth: 0.1 }), { x: 10, y: 10, w: 100, h: 100 });
    expect(calls.filter((call) => call.startsWith('arc'))).toEqual([
      'arc 110 10 r50',
      'arc 110 110 r50',
      'arc 10 110 r50',
      'arc 10 10 r50',
      'arc 105 15 r45',
      'arc 105 105 r45',
      'arc 15 105 r45',
      'arc 15 15 r45',
    ]);
  });

  it('leaves a transparent box unfilled and clips its text to the plain rectangle', () => {
    const { context, calls } = recordingContext();
    drawBox(context, box({ bg: 'transparent', radius: 0.2, text: defaultBoxText() }), {
      x: 0,
      y: 0,
      w: 300,
      h: 100,
    });
    expect(calls.some((call) => call.startsWith('fill'))).toBe(false);
    expect(calls.slice(0, 4)).toEqual(['save', 'begin', 'rect 0 0 300 100', 'clip']);
    expect(calls.at(-1)).toBe('restore');
    expect(calls).toContain('text Your text here');
  });

  it('clips the text of a filled box to its rounded outline', () => {
    const { context, calls } = recordingContext();
    drawBox(context, box({ text: defaultBoxText() }), { x: 0, y: 0, w: 300, h: 100 });
    const clip = calls.indexOf('clip');
    expect(calls.slice(clip - 7, clip)).toEqual([
      'begin',
      'move 4 0',
      'arc 300 0 r4',
      'arc 300 100 r4',
      'arc 0 100 r4',
      'arc 0 0 r4',
      'close',
    ]);
  });

  it.each([
    ['no width', { x: 10, y: 10, w: 0, h: 80 }],
    ['a negative width', { x: 10, y: 10, w: -37.8, h: 80 }],
    ['a negative height', { x: 10, y: 10, w: 80, h: -5 }],
    ['both sides negative', { x: 10, y: 10, w: -20, h: -20 }],
  ])('draws nothing for a box with %s', (_, rect) => {
    const { context, calls } = recordingContext();
    const bordered = box({ borderWidth: 0.02, text: defaultBoxText() });
    expect(() => drawBox(context, bordered, rect)).not.toThrow();
    expect(calls).toEqual([]);
  });

  it('rounds no corner of a path with a side of no length', () => {
    const { context, calls } = recordingContext();
    roundedRectPath(context, 0, 0, -4, 10, 3);
    expect(calls.filter((call) => call.startsWith('arc'))).toEqual([
      'arc -4 0 r0',
      'arc -4 10 r0',
      'arc 0 10 r0',
      'arc 0 0 r0',
    ]);
  });
});
