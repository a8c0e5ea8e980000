import { describe, expect, it } from 'vitest';
import { planRects } from '../../../arrange';
import { defaultBox, defaultBoxText, defaultDocument } from '../../document/defaults';
import type { CollageDocument } from '../../document/types';
import { NotAProjectError, readProject } from './read-project';
import { boxPlan, sampleDocument, samplePhoto } from '../../document/sample-document';

/** The editor's document before opening: page and style differ from the defaults. */
function current(): CollageDocument {
  const { page, style } = sampleDocument();
  return { ...defaultDocument(), page, style };
}

const file = (fields: Record<string, unknown>) =>
  JSON.stringify({ version: 2, photos: [], ...fields });

const photoFile = (photos: unknown[], fields: Record<string, unknown> = {}) =>
  file({ photos, ...fields });

const open = (text: string) => readProject(text, current());

/** What every opened document must satisfy for the stage, the export and the history. */
function expectUsable(document: CollageDocument): void {
  const ids = new Set<string>();
  for (const photo of document.photos) {
    expect(typeof photo.path).toBe('string');
    expect(typeof photo.name).toBe('string');
    expect(typeof photo.thumb).toBe('string');
    expect(Number.isFinite(photo.width) && photo.width > 0).toBe(true);
    expect(Number.isFinite(photo.height) && photo.height > 0).toBe(true);
    for (const face of photo.faces) {
      expect([face.x, face.y, face.w, face.h].every(Number.isFinite)).toBe(true);
    }
    expect(photo.focusX).toBeGreaterThanOrEqual(0);
    expect(photo.focusX).toBeLessThanOrEqual(1);
    expect(photo.zoom).toBeGreaterThan(0);
    expect(ids.has(photo.id)).toBe(false);
    ids.add(photo.id);
  }
  const { page, style, layout } = document;
  expect(
    [page.width, page.height, page.dpi, style.spacingMm, style.centerScale].every(Number.isFinite),
  ).toBe(true);
  expect(Number.isInteger(page.exportQuality)).toBe(true);
  expect(layout.lockedIds.every((id) => ids.has(id))).toBe(true);
  if (document.centerpiece?.kind === 'photo') expect(ids.has(document.centerpiece.id)).toBe(true);
  if (layout.plan === null) {
    expect(layout.assignment).toEqual([]);
  } else {
    const rects = planRects(layout.plan, { x: 0, y: 0, w: 2000, h: 3000 }, 10, 0.4);
    expect(rects.every((rect) => rect !== null)).toBe(true);
    expect(layout.assignment).toHaveLength(layout.plan.slotCount);
  }
}

describe('files that are no project', () => {
  it.each([
    ['invalid JSON', '{"version": 2, "photos": ['],
    ['empty text', ''],
    ['a JSON list', '[]'],
    ['a JSON string', '"tvq"'],
    ['JSON null', 'null'],
    ['no version', JSON.stringify({ photos: [] })],
    ['a null version', JSON.stringify({ version: null, photos: [] })],
    ['no photos list', JSON.stringify({ version: 2 })],
    ['photos as an object', JSON.stringify({ version: 2, photos: { a: 1 } })],
    ['photos as null', JSON.stringify({ version: 2, photos: null })],
  ])('%s is refused', (_, text) => {
    expect(() => open(text)).toThrow(NotAProjectError);
  });
});

describe('projects with parts missing or damaged', () => {
  it.each<[string, string, (document: CollageDocument) => void]>([
    [
      'version 7 opens like version 2',
      JSON.stringify({ version: 7, photos: [samplePhoto(1)] }),
      (d) => expect(d.photos).toHaveLength(1),
    ],
    [
      'a text version is accepted',
      JSON.stringify({ version: 'two', photos: [] }),
      (d) => expect(d.photos).toEqual([]),
    ],
    [
      'a page without exportQuality gets 92, the rest from the file',
      file({ page: { unit: 'mm', width: 100, height: 150, dpi: 300 } }),
      (d) =>
        expect(d.page).toEqual({
          unit: 'mm',
          width: 100,
          height: 150,
          dpi: 300,
          exportQuality: 92,
        }),
    ],
    [
      'no page keeps the editor’s page but not its quality',
      file({}),
      (d) => expect(d.page).toEqual({ ...current().page, exportQuality: 92 }),
    ],
    [
      'page fields of the wrong type keep the editor’s values',
      file({ page: { unit: 'cm', width: '210', height: 1e400, dpi: null, exportQuality: 'high' } }),
      (d) => expect(d.page).toEqual({ ...current().page, exportQuality: 92 }),
    ],
    [
      'a bleed and crop marks reopen as saved',
      file({ page: { bleedMm: 3, cropMarks: true } }),
      (d) => expect(d.page).toMatchObject({ bleedMm: 3, cropMarks: true }),
    ],
    [
      'a bleed out of range, or not a number, opens without one',
      file({ page: { bleedMm: 12, cropMarks: 'yes' } }),
      (d) => expect(d.page).not.toHaveProperty('bleedMm'),
    ],
    [
      'a quality above 100 is capped',
      file({ page: { exportQuality: 150 } }),
      (d) => expect(d.page.exportQuality).toBe(100),
    ],
    [
      'a fractional quality is rounded',
      file({ page: { exportQuality: 77.6 } }),
      (d) => expect(d.page.exportQuality).toBe(78),
    ],
    [
      'no style keeps the editor’s style',
      file({}),
      (d) => expect(d.style).toEqual(current().style),
    ],
    [
      'a style in part takes the rest from the editor',
      file({ style: { spacingMm: 1, background: 'red', fit: 'stretch' } }),
      (d) => expect(d.style).toEqual({ ...current().style, spacingMm: 1 }),
    ],
    [
      'negative gaps and a huge centre are brought into range',
      file({ style: { spacingMm: -3, marginMm: -1, centerScale: 2 } }),
      (d) => expect(d.style).toMatchObject({ spacingMm: 0, marginMm: 0, centerScale: 0.65 }),
    ],
    [
      'a bare box is a complete default box',
      file({ centerpiece: { kind: 'box' } }),
      (d) => expect(d.centerpiece).toEqual(defaultBox()),
    ],
    [
      'box fields of the wrong type take the box defaults; its text is taken whole',
      file({
        centerpiece: {
          kind: 'box',
          aspect: 'wide',
          bg: 5,
          radius: 0.2,
          text: { content: 7, size: 9, bold: true },
        },
      }),
      (d) =>
        expect(d.centerpiece).toEqual({
          ...defaultBox(),
          radius: 0.2,
          text: { ...defaultBoxText(), size: 0.4, bold: true },
        }),
    ],
    [
      'a transparent box keeps its fill',
      file({ centerpiece: { kind: 'box', bg: 'transparent', text: 'hello' } }),
      (d) => expect(d.centerpiece).toEqual({ ...defaultBox(), bg: 'transparent' }),
    ],
    [
      'an older file names its centrepiece by id',
      photoFile([samplePhoto(1), samplePhoto(2)], { centerpieceId: 'id-2' }),
      (d) => expect(d.centerpiece).toEqual({ kind: 'photo', id: 'id-2' }),
    ],
    [
      'a centrepiece id naming no photo means none',
      photoFile([samplePhoto(1)], { centerpieceId: 'gone' }),
      (d) => expect(d.centerpiece).toBeNull(),
    ],
    [
      'a photo centrepiece naming no photo means none',
      photoFile([samplePhoto(1)], { centerpiece: { kind: 'photo', id: 'gone' } }),
      (d) => expect(d.centerpiece).toBeNull(),
    ],
    [
      'an unknown kind of centrepiece means none',
      file({ centerpiece: { kind: 'star' } }),
      (d) => expect(d.centerpiece).toBeNull(),
    ],
    [
      'colour-sort words other than the exact alternatives read as the defaults',
      file({ colourSort: { enabled: 'yes', axis: 'VERTICAL', mode: 'rainbow' } }),
      (d) =>
        expect(d.colourSort).toEqual({ enabled: false, axis: 'horizontal', mode: 'luminance' }),
    ],
    [
      'the exact alternatives are kept',
      file({ colourSort: { enabled: true, axis: 'vertical', mode: 'hue' } }),
      (d) => expect(d.colourSort).toEqual({ enabled: true, axis: 'vertical', mode: 'hue' }),
    ],
    [
      'colour sort as a string reads as the defaults',
      file({ colourSort: 'hue' }),
      (d) => expect(d.colourSort.enabled).toBe(false),
    ],
    [
      'photos without a usable size or that are no record are left out',
      photoFile([
        samplePhoto(1, { width: undefined }),
        samplePhoto(2, { height: 0 }),
        { ...samplePhoto(3), width: '400' },
        null,
        5,
        samplePhoto(4),
      ]),
      (d) => expect(d.photos.map((p) => p.id)).toEqual(['id-4']),
    ],
    [
      'photos without faces, or with damaged faces, keep the good ones',
      photoFile([
        { ...samplePhoto(1), faces: undefined },
        {
          ...samplePhoto(2),
          faces: [
            null,
            { x: 0.1, y: 0.1, w: 0.2, h: 0.2 },
            { x: 'a' },
            { x: 0, y: 0, w: -1, h: 1 },
          ],
        },
      ]),
      (d) =>
        expect(d.photos.map((p) => p.faces)).toEqual([[], [{ x: 0.1, y: 0.1, w: 0.2, h: 0.2 }]]),
    ],
    [
      'photo settings of the wrong type or out of range take the defaults',
      photoFile([
        {
          ...samplePhoto(1),
          focusX: 3,
          focusY: 'top',
          zoom: 0,
          manual: 'yes',
          fit: 'stretch',
          rotation: 45,
          thumb: 12,
          name: null,
        },
      ]),
      (d) =>
        expect(d.photos[0]).toEqual({
          ...samplePhoto(1),
          focusX: 1,
          focusY: 0.5,
          zoom: 1,
          manual: false,
          thumb: '',
          name: 'IMG_1.jpg',
        }),
    ],
    [
      'missing and repeated ids are replaced by new ones',
      photoFile([samplePhoto(1), samplePhoto(1), { ...samplePhoto(2), id: 7 }]),
      (d) => {
        expect(d.photos[0].id).toBe('id-1');
        expect(new Set(d.photos.map((p) => p.id)).size).toBe(3);
      },
    ],
    [
      'a layout that is no record means nothing arranged',
      photoFile([samplePhoto(1)], { layout: 'grid' }),
      (d) =>
        expect(d.layout).toEqual({
          plan: null,
          assignment: [],
          lockedIds: [],
          cellShapes: 'varied',
        }),
    ],
    [
      'locks naming no photo, or twice, are dropped',
      photoFile([samplePhoto(1)], {
        layout: { plan: null, assignment: [], lockedIds: ['id-1', 'gone', 3, 'id-1'] },
      }),
      (d) => expect(d.layout.lockedIds).toEqual(['id-1']),
    ],
    [
      'cells shaped like their photos are kept',
      photoFile([samplePhoto(1)], { layout: { cellShapes: 'photo' } }),
      (d) => expect(d.layout.cellShapes).toBe('photo'),
    ],
    [
      'a file from before the choice of cell shapes cuts the page as before',
      photoFile([samplePhoto(1)], { layout: { plan: null, assignment: [], lockedIds: [] } }),
      (d) => expect(d.layout.cellShapes).toBe('varied'),
    ],
    [
      'an unknown word for the cell shapes reads as varied',
      photoFile([samplePhoto(1)], { layout: { cellShapes: 'Photo' } }),
      (d) => expect(d.layout.cellShapes).toBe('varied'),
    ],
    [
      'an assignment is fitted to the plan’s slots, entries that are no id left empty',
      photoFile([samplePhoto(1)], { layout: { plan: boxPlan(), assignment: ['id-1', 5] } }),
      (d) => expect(d.layout.assignment).toEqual(['id-1', null, null, null]),
    ],
    [
      'assignment entries beyond the plan are dropped',
      photoFile([samplePhoto(1)], {
        layout: { plan: boxPlan(), assignment: ['a', 'b', 'c', '', 'd'] },
      }),
      (d) => expect(d.layout.assignment).toEqual(['a', 'b', 'c', '']),
    ],
    [
      'a whole stored plan is used as it is',
      photoFile([samplePhoto(1)], { layout: { plan: boxPlan(), assignment: [] } }),
      (d) => expect(d.layout.plan).toEqual(boxPlan()),
    ],
  ])('%s', (_, text, check) => {
    const document = open(text);
    check(document);
    expectUsable(document);
  });
});

describe('damaged plans are dropped', () => {
  const damaged = (change: (plan: Record<string, unknown>) => void) => {
    const plan = boxPlan() as unknown as Record<string, unknown>;
    change(plan);
    return plan;
  };
  const panels = (plan: Record<string, unknown>) => plan.panels as Record<string, unknown>[];

  it.each<[string, unknown]>([
    ['a plan that is no record', 'plan'],
    ['no slot count', damaged((p) => delete p.slotCount)],
    ['a fractional slot count', damaged((p) => (p.slotCount = 3.5))],
    ['no panels', damaged((p) => delete p.panels)],
    [
      'a leaf slot beyond the count',
      damaged((p) => (panels(p)[1].tree = { kind: 'leaf', slot: 9 })),
    ],
    ['a slot used twice', damaged((p) => (panels(p)[1].tree = { kind: 'leaf', slot: 0 }))],
    ['a slot never used', damaged((p) => (p.slotCount = 5))],
    ['a leaf on the centre slot', damaged((p) => (panels(p)[1].tree = { kind: 'leaf', slot: 3 }))],
    ['the centre slot not last', damaged((p) => (p.centerpieceSlot = 0))],
    ['a ratio of 1', damaged((p) => ((panels(p)[0].tree as Record<string, unknown>).ratio = 1))],
    [
      'a split without its second half',
      damaged((p) => delete (panels(p)[0].tree as Record<string, unknown>).b),
    ],
    [
      'an unknown cut direction',
      damaged((p) => ((panels(p)[0].tree as Record<string, unknown>).orient = 'diagonal')),
    ],
    ['an unknown band', damaged((p) => (panels(p)[0].band = 'middle'))],
    ['one band twice', damaged((p) => (panels(p)[1].band = 'top'))],
    ['a plain band in a centrepiece plan', damaged((p) => (panels(p)[0].band = 'full'))],
    ['a centre without an aspect', damaged((p) => (p.centerpiece = {}))],
    ['a centre of the wrong type', damaged((p) => (p.centerpiece = 1.6))],
    [
      'a plain plan with a centre slot',
      {
        panels: [{ tree: { kind: 'leaf', slot: 0 }, band: 'full' }],
        centerpiece: null,
        centerpieceSlot: 0,
        slotCount: 1,
      },
    ],
    [
      'a plain plan in two panels',
      {
        panels: [
          { tree: { kind: 'leaf', slot: 0 }, band: 'full' },
          { tree: { kind: 'leaf', slot: 1 }, band: 'full' },
        ],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
    ],
  ])('%s', (_, plan) => {
    const document = open(
      photoFile([samplePhoto(1), samplePhoto(2), samplePhoto(3)], {
        layout: { plan, assignment: ['id-1', 'id-2', 'id-3', ''], lockedIds: ['id-1'] },
      }),
    );
    expect(document.layout).toEqual({
      plan: null,
      assignment: [],
      lockedIds: ['id-1'],
      cellShapes: 'varied',
    });
  });

  it.each([
    [40, true],
    [5000, false],
  ])('a plan %i cuts deep is kept: %s', (depth, kept) => {
    // Written by hand: the JSON writer itself cannot nest this deep.
    const split = (slot: number) =>
      `{"kind":"split","orient":"row","ratio":0.5,"a":{"kind":"leaf","slot":${slot}},"b":`;
    let tree = '';
    for (let slot = 0; slot < depth; slot++) tree += split(slot);
    tree += `{"kind":"leaf","slot":${depth}}` + '}'.repeat(depth);
    const plan = `{"panels":[{"tree":${tree},"band":"full"}],"centerpiece":null,"centerpieceSlot":-1,"slotCount":${depth + 1}}`;
    const text = `{"version":2,"photos":[],"layout":{"plan":${plan}}}`;
    expect(open(text).layout.plan !== null).toBe(kept);
  });
});
