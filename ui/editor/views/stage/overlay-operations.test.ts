import { beforeEach, describe, expect, it } from 'vitest';
import { framePhoto } from '../../../arrange';
import { doc } from '../../document/store';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';
import { createStageInteraction } from './interaction-operations';
import { documentCells } from '../../document/photo-operations';
import { drawGestureHighlights, type OverlayContext } from './overlay-operations';

/** Records what is painted, with the style it is painted in. */
function recorder() {
  const calls: string[] = [];
  const context = {
    fillStyle: '',
    strokeStyle: '',
    lineWidth: 1,
    globalAlpha: 1,
    font: '',
    textAlign: 'start',
    textBaseline: 'alphabetic',
    dash: [] as number[],
    save: () => undefined,
    restore: () => undefined,
    beginPath: () => undefined,
    clip: () => calls.push('clip'),
    rect: (...a: number[]) => calls.push(`rect ${a.join(' ')}`),
    setLineDash(dash: number[]) {
      this.dash = dash;
    },
    fillRect(...a: number[]) {
      calls.push(`fill ${this.fillStyle} ${a.join(' ')}`);
    },
    strokeRect(...a: number[]) {
      calls.push(
        `stroke ${this.strokeStyle} w${this.lineWidth} dash${this.dash.join(',')} ${a.join(' ')}`,
      );
    },
    drawImage(_image: unknown, ...a: number[]) {
      calls.push(`image α${this.globalAlpha} ${a.map((n) => n.toFixed(1)).join(' ')}`);
    },
    fillText(text: string, x: number, y: number) {
      calls.push(`text ${text} ${this.font} ${this.textAlign} ${this.textBaseline} ${x} ${y}`);
    },
  };
  return { context: context as unknown as OverlayContext, calls };
}

// A 1000 × 800 page: gesture lines 4 px; cells 500 × 400.
const page = { width: 1000, height: 800 };

beforeEach(() => {
  useDocument([testPhoto('a'), testPhoto('b')], GRID_2X2, ['a', 'b', null, null]);
});

describe('gesture highlights', () => {
  const image = {} as CanvasImageSource;

  it('outlines the source of a pan only', () => {
    const gesture = { ...createStageInteraction(), source: 0, target: 1 };
    const { context, calls } = recorder();
    drawGestureHighlights(context, gesture, documentCells(), page, () => image);
    expect(calls).toEqual(['stroke rgba(79, 140, 255, 0.7) w4 dash 2 2 496 396']);
  });

  it('marks the target, dashes the source and floats the carried photo at the pointer', () => {
    const gesture = {
      ...createStageInteraction(),
      source: 0,
      target: 1,
      mode: 'move' as const,
      pointer: { x: 600, y: 300 },
    };
    const { context, calls } = recorder();
    drawGestureHighlights(context, gesture, documentCells(), page, () => image);
    // The preview is 144 px square (18 % of 800); the 3:2 photo covers it 216 × 144.
    const square = { x: 528, y: 228, w: 144, h: 144 };
    const framing = framePhoto(doc.photos[0], square, 'cover');
    expect(calls).toEqual([
      'fill rgba(79, 140, 255, 0.28) 500 0 500 400',
      'stroke rgba(79, 140, 255, 0.95) w4 dash 502 2 496 396',
      'stroke rgba(255, 255, 255, 0.85) w4 dash8,8 2 2 496 396',
      'rect 528 228 144 144',
      'clip',
      `image α0.85 ${[framing.dx, framing.dy, framing.dw, framing.dh].map((n) => n.toFixed(1)).join(' ')}`,
      'stroke rgba(255, 255, 255, 0.9) w4 dash8,8 530 230 140 140',
    ]);
  });

  it('marks a tray drop target, but not a target equal to the source, nor an unloaded photo', () => {
    const tray = { ...createStageInteraction(), trayDragOver: true, target: 3 };
    const { context, calls } = recorder();
    drawGestureHighlights(context, tray, documentCells(), page, () => undefined);
    expect(calls[0]).toBe('fill rgba(79, 140, 255, 0.28) 500 400 500 400');
    calls.length = 0;
    const back = {
      ...createStageInteraction(),
      source: 0,
      target: 0,
      mode: 'move' as const,
      pointer: { x: 9, y: 9 },
    };
    drawGestureHighlights(context, back, documentCells(), page, () => undefined);
    expect(calls).toEqual(['stroke rgba(255, 255, 255, 0.85) w4 dash8,8 2 2 496 396']);
  });
});
