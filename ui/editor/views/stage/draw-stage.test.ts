import { describe, expect, it } from 'vitest';
import { framePhoto, type LayoutPlan } from '../../../arrange';
import { defaultBox } from '../../document/defaults';
import type { BoxCenterpiece, LayoutState } from '../../document/types';
import { leaf, plainPlan, row, testPhoto } from '../../document/test-document';
import { drawStage, type StageScene } from './draw-stage';
import { stageGeometry } from './stage-geometry';
import { fitPage, showActualSize, zoomViewBy, type ViewZoom } from './view-zoom';

/** Records the drawing calls that matter, with the fill or stroke style in force. */
function recordingContext() {
  const calls: unknown[][] = [];
  const state = { fillStyle: '', strokeStyle: '', lineWidth: 1, font: '' };
  const context = {
    ...state,
    textAlign: 'start',
    textBaseline: 'alphabetic',
    fillRect: (...a: number[]) => calls.push(['fillRect', context.fillStyle, ...a]),
    strokeRect: (...a: number[]) =>
      calls.push(['strokeRect', context.strokeStyle, context.lineWidth, ...a]),
    drawImage: (image: unknown, ...a: number[]) => calls.push(['drawImage', image, ...a]),
    fillText: (text: string, x: number, y: number) =>
      calls.push(['fillText', text, context.font, context.textAlign, context.textBaseline, x, y]),
    rect: (...a: number[]) => calls.push(['clipRect', ...a]),
    moveTo: (...a: number[]) => calls.push(['moveTo', ...a]),
    fill: () => calls.push(['fill', context.fillStyle]),
    arcTo: () => {},
    closePath: () => {},
    save: () => {},
    restore: () => {},
    beginPath: () => {},
    clip: () => {},
    stroke: () => {},
    setLineDash: (dash: number[]) => calls.push(['setLineDash', ...dash]),
  };
  return { context: context as unknown as CanvasRenderingContext2D, calls };
}

// Slots 0 | 1 side by side in a 1000 × 500 page without margins or gaps.
const TWO_SIDE_BY_SIDE = plainPlan(row(0.5, leaf(0), leaf(1)), 2);

function scene(layout: Partial<LayoutState>, extra: Partial<StageScene> = {}): StageScene {
  return {
    page: { width: 1000, height: 500 },
    background: '#ffffff',
    layout: {
      plan: TWO_SIDE_BY_SIDE,
      assignment: [],
      lockedIds: [],
      cellShapes: 'varied',
      ...layout,
    },
    inner: { x: 0, y: 0, w: 1000, h: 500 },
    spacing: 0,
    centerScale: 0.4,
    photos: [testPhoto('a'), testPhoto('b')],
    fit: 'smart',
    centerpiece: null,
    selectedSlot: null,
    showFaces: false,
    pixelScale: 0.5,
    image: (id) =>
      id === 'a'
        ? { source: 'image-a' as unknown as CanvasImageSource, width: 300, height: 200 }
        : undefined,
    ...extra,
  };
}

describe('drawStage', () => {
  it('asks for the thumbnail at the size the photo covers on the screen', () => {
    const asked: number[][] = [];
    const { context } = recordingContext();
    drawStage(
      context,
      scene({ assignment: ['a', 'b'] }, { image: (_, w, h) => void asked.push([w, h]) }),
    );
    expect(asked).toEqual([
      [375, 250],
      [375, 250],
    ]);
  });

  it('draws a photo letterboxed in its cell whole', () => {
    const { context, calls } = recordingContext();
    drawStage(context, scene({ assignment: ['a', null] }, { fit: 'contain' }));
    const [name, image, ...numbers] = calls[1] as [string, string, ...number[]];
    expect([name, image]).toEqual(['drawImage', 'image-a']);
    [0, 0, 300, 200, 0, 500 / 6, 500, 1000 / 3].forEach((n, i) =>
      expect(numbers[i]).toBeCloseTo(n, 9),
    );
  });

  it('fills the page, draws loaded photos framed in their cells and grey cells for the rest', () => {
    const { context, calls } = recordingContext();
    const cells = drawStage(context, scene({ assignment: ['a', 'b'] }));
    const left = { x: 0, y: 0, w: 500, h: 500 };
    // The 3:2 photo covers the square cell: 750 × 500 from x = -125, so the middle
    // 200 × 200 of its 300 × 200 thumbnail fills the cell.
    expect(framePhoto(testPhoto('a'), left, 'smart')).toEqual({
      dx: -125,
      dy: 0,
      dw: 750,
      dh: 500,
    });
    expect(calls).toEqual([
      ['fillRect', '#ffffff', 0, 0, 1000, 500],
      ['drawImage', 'image-a', 50, 0, 200, 200, 0, 0, 500, 500],
      ['fillRect', '#3a3f48', 500, 0, 500, 500], // "b" has not loaded
    ]);
    expect(cells).toEqual([left, { x: 500, y: 0, w: 500, h: 500 }]);
  });

  it('draws a slot naming a photo that is gone, or no photo, as a grey cell', () => {
    const { context, calls } = recordingContext();
    drawStage(context, scene({ assignment: ['gone', null] }));
    expect(calls.filter((c) => c[1] === '#3a3f48')).toHaveLength(2);
  });

  it('draws only the background without a plan', () => {
    const { context, calls } = recordingContext();
    expect(drawStage(context, scene({ plan: null }))).toBeNull();
    expect(calls).toEqual([['fillRect', '#ffffff', 0, 0, 1000, 500]]);
  });

  it('paints the centre slot of a box centrepiece with the box', () => {
    const plan: LayoutPlan = {
      panels: [],
      centerpiece: { aspect: 2 },
      centerpieceSlot: 0,
      slotCount: 1,
    };
    const { context, calls } = recordingContext();
    drawStage(
      context,
      scene({ plan, assignment: [''] }, { centerpiece: { ...defaultBox(), bg: '#123456' } }),
    );
    // Centre 0.4 of the page at aspect 2: 400 × 200 at (300, 150), its corners rounded by
    // 4 % of the shorter side.
    expect(calls.slice(1)).toEqual([
      ['moveTo', 308, 150],
      ['fill', '#123456'],
    ]);
  });

  describe('outlines a box that blends into the page', () => {
    const centreOnly: LayoutPlan = {
      panels: [],
      centerpiece: { aspect: 2 },
      centerpieceSlot: 0,
      slotCount: 1,
    };
    // The 400 × 200 centre at (300, 150), inset by half of a 3 px line, dashed 6 on 6 off.
    const outline = [
      ['setLineDash', 6, 6],
      ['strokeRect', 'rgba(128, 128, 128, 0.9)', 3, 301.5, 151.5, 397, 197],
    ];
    it.each<[string, string, Partial<BoxCenterpiece>, unknown[][]]>([
      ['a new white box on a white page', '#ffffff', {}, outline],
      ['a box of the page colour written otherwise', '#F2EFE9', { bg: '#f2efe9' }, outline],
      ['a transparent box', '#111318', { bg: 'transparent' }, outline],
      ['not a box of another colour', '#ffffff', { bg: '#222222' }, []],
      ['not a box with a border', '#ffffff', { borderWidth: 0.004 }, []],
    ])('%s', (_, background, box, drawn) => {
      const { context, calls } = recordingContext();
      drawStage(
        context,
        scene(
          { plan: centreOnly, assignment: [''] },
          { background, centerpiece: { ...defaultBox(), ...box } },
        ),
      );
      expect(calls.filter(([name]) => name === 'setLineDash' || name === 'strokeRect')).toEqual(
        drawn,
      );
    });
  });

  it('strokes face boxes and their padded boxes inside the photo when asked', () => {
    const face = { x: 0.4, y: 0.2, w: 0.2, h: 0.3 };
    const withFace = scene(
      { assignment: ['a', null] },
      { photos: [testPhoto('a', 300, 200, { faces: [face] })], showFaces: true },
    );
    const { context, calls } = recordingContext();
    drawStage(context, withFace);
    const strokes = calls.filter((c) => c[0] === 'strokeRect');
    expect(strokes.map((c) => c[1])).toEqual([
      'rgba(255, 90, 90, 0.55)',
      'rgba(90, 200, 255, 0.95)',
    ]);
    expect(strokes[0][2]).toBe(4); // 0.8 % of the 500 px cell
  });

  it('badges locked slots at their top right and rings the selected cell inside its edge', () => {
    const { context, calls } = recordingContext();
    drawStage(context, scene({ assignment: ['a', 'b'], lockedIds: ['b'] }, { selectedSlot: 0 }));
    const line = 3; // 0.3 % of the page's longer side
    expect(calls).toContainEqual([
      'fillText',
      '🔒',
      '60px sans-serif',
      'right',
      'top',
      1000 - line,
      line,
    ]);
    expect(calls.filter((c) => c[0] === 'fillText')).toHaveLength(1);
    expect(calls.at(-1)).toEqual(['strokeRect', '#ffd166', line, 1.5, 1.5, 497, 497]);
  });
});

describe('stageGeometry', () => {
  const page = { width: 2000, height: 1000 };
  it.each([
    // view, zoom, actual size, device pixel ratio → scale, backing width, draw scale
    [{ width: 1048, height: 1048 }, 1, false, 2, 0.5, 2000, 1],
    [{ width: 1048, height: 1048 }, 3, false, 2, 1.5, 3000, 1.5],
    [{ width: 1048, height: 1048 }, 0.5, true, 2, 1, 2000, 1],
    [{ width: 548, height: 1048 }, 1, false, 1.5, 0.25, 750, 0.375],
    [{ width: 1048, height: 1048 }, 1, false, 0, 0.5, 1000, 0.5],
  ])(
    'view %j, zoom %d, actual %s, ratio %d',
    (view, zoom, actual, ratio, scale, backing, drawScale) => {
      const geometry = stageGeometry(page, view, zoom, actual, ratio);
      expect(geometry?.scale).toBe(scale);
      expect(geometry?.cssWidth).toBe(2000 * scale);
      expect(geometry?.backingWidth).toBe(backing);
      expect(geometry?.drawScale).toBe(drawScale);
    },
  );

  it('draws nothing without room in the view or without a page size', () => {
    expect(stageGeometry(page, { width: 48, height: 500 }, 1, false, 1)).toBeNull();
    expect(
      stageGeometry({ width: 0, height: 10 }, { width: 500, height: 500 }, 1, false, 1),
    ).toBeNull();
    expect(
      stageGeometry({ width: NaN, height: 10 }, { width: 500, height: 500 }, 1, false, 1),
    ).toBeNull();
  });
});

describe('view zoom controls', () => {
  it('steps by 1.25 within 0.35 to 5, and leaves actual size on any change', () => {
    const view: ViewZoom = { zoom: 1, actualSize: false };
    showActualSize(view);
    zoomViewBy(view, 1.25);
    expect(view).toEqual({ zoom: 1.25, actualSize: false });
    for (let i = 0; i < 20; i++) zoomViewBy(view, 1.25);
    expect(view.zoom).toBe(5);
    for (let i = 0; i < 20; i++) zoomViewBy(view, 1 / 1.25);
    expect(view.zoom).toBe(0.35);
    showActualSize(view);
    fitPage(view);
    expect(view).toEqual({ zoom: 1, actualSize: false });
  });
});
