import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { arrange, type ArrangeInput, type ArrangeRequest, type LayoutPlan } from '../../../arrange';
import { handleArrangeRequest } from '../../../arrange/worker-protocol';
import { defaultBox, defaultDocument, docPhotoFrom } from '../../document/defaults';
import { doc, replaceDocument, ui } from '../../document/store';
import { candidateCount } from './candidates';
import { ArrangeDriver, centerpieceSpec, lockedCentresFor } from './driver';
import type { LayoutWorker } from './layout-workers';

/** Stands in for a layout worker: queues requests and answers them as the real one does. */
class FakeWorker implements LayoutWorker {
  onmessage: LayoutWorker['onmessage'] = null;
  onerror: LayoutWorker['onerror'] = null;
  onmessageerror: LayoutWorker['onmessageerror'] = null;
  inbox: ArrangeRequest[] = [];
  posted: ArrangeRequest[] = [];
  terminated = false;

  postMessage(request: ArrangeRequest): void {
    this.inbox.push(structuredClone(request));
    this.posted.push(structuredClone(request));
  }

  terminate(): void {
    this.terminated = true;
  }

  answerNext(): void {
    const request = this.inbox.shift();
    if (request === undefined) return;
    handleArrangeRequest(request, (message) =>
      this.onmessage?.({ data: structuredClone(message) } as MessageEvent),
    );
  }

  answerAll(): void {
    while (this.inbox.length > 0) this.answerNext();
  }

  fail(): void {
    this.onerror?.(new Event('error'));
  }
}

interface Setup {
  driver: ArrangeDriver;
  workers: FakeWorker[];
  created: () => number;
}

function withWorkers(processors: number): Setup {
  const workers: FakeWorker[] = [];
  let created = 0;
  const driver = new ArrangeDriver({
    processors,
    createWorker: () => {
      created++;
      const worker = new FakeWorker();
      workers.push(worker);
      return worker;
    },
  });
  return { driver, workers, created: () => created };
}

function withoutWorkers(): Setup {
  let created = 0;
  const driver = new ArrangeDriver({
    processors: 4,
    createWorker: () => {
      created++;
      throw new Error('workers are not allowed here');
    },
  });
  return { driver, workers: [], created: () => created };
}

/** Answers until every queue is empty, including runs that answers start. */
function answerAll(workers: FakeWorker[]): void {
  while (workers.some((worker) => worker.inbox.length > 0))
    workers.forEach((worker) => worker.answerAll());
}

function usePhotos(count: number): void {
  const shapes = [
    [3000, 2000],
    [2000, 3000],
    [1000, 1000],
  ];
  replaceDocument(defaultDocument());
  doc.photos = Array.from({ length: count }, (_, i) => {
    const [width, height] = shapes[i % shapes.length];
    return docPhotoFrom(
      { path: `/p/${i}.jpg`, name: `${i}.jpg`, width, height, thumb: `data:${i}`, faces: [] },
      `id-${i}`,
    );
  });
}

const layoutCopy = () => JSON.parse(JSON.stringify(doc.layout)) as unknown;

const placedIds = () =>
  doc.layout.assignment.filter((id): id is string => typeof id === 'string' && id !== '').sort();

beforeEach(() => {
  replaceDocument(defaultDocument());
  ui.progress = null;
});

describe('arrange driver on layout workers', () => {
  it('spreads the candidates over the workers, counts progress across them and clears it', () => {
    usePhotos(121);
    const { driver, workers } = withWorkers(3);
    driver.rearrange(7);
    expect(ui.progress).toEqual({ label: 'Arranging', current: 0, total: 18, detail: '' });
    expect(workers.map((w) => w.posted[0].range)).toEqual([
      { first: 0, count: 6 },
      { first: 6, count: 6 },
      { first: 12, count: 6 },
    ]);
    const seen: (number | null)[] = [];
    for (const worker of workers) {
      const deliver = worker.onmessage;
      worker.onmessage = (event) => {
        deliver?.(event);
        seen.push(ui.progress?.current ?? null);
      };
    }
    answerAll(workers);
    // Six progress messages per worker, then its best; the last best applies and clears.
    expect(seen).toEqual([
      ...[1, 2, 3, 4, 5, 6, 6],
      ...[7, 8, 9, 10, 11, 12, 12],
      ...[13, 14, 15, 16, 17, 18, null],
    ]);
    expect(ui.progress).toBeNull();
    expect(placedIds()).toEqual(doc.photos.map((p) => p.id).sort());
  });

  it('gives one worker’s layout whatever the number of workers', () => {
    const layouts: unknown[] = [];
    for (const processors of [1, 2, 3, 5]) {
      usePhotos(40);
      doc.photos[3].faces = [{ x: 0.1, y: 0.1, w: 0.2, h: 0.2 }];
      doc.colourSort.enabled = false;
      const { driver, workers } = withWorkers(processors);
      driver.rearrange(1234);
      answerAll(workers);
      layouts.push(layoutCopy());
    }
    for (const layout of layouts.slice(1)) expect(layout).toEqual(layouts[0]);
  });

  it('applies only the latest run; every message of an older run is ignored', () => {
    usePhotos(130);
    const { driver, workers } = withWorkers(2);
    driver.rearrange(1);
    driver.rearrange(2);
    // Each worker answers the first run first, as its queue holds it.
    for (const worker of workers) worker.answerNext();
    expect(ui.progress).toEqual({ label: 'Arranging', current: 0, total: 18, detail: '' });
    expect(doc.layout.plan).toBeNull();
    answerAll(workers);
    const expected = arrange(lastInput(workers));
    expect(doc.layout.plan).toEqual(expected?.plan);
    expect(doc.layout.assignment).toEqual(expected?.assignment);
    expect(ui.progress).toBeNull();
  });

  it('recomputes the pending run on the page when a worker fails, and stays there', () => {
    usePhotos(130);
    const { driver, workers, created } = withWorkers(2);
    driver.rearrange(3);
    const input = lastInput(workers);
    workers[1].answerAll();
    workers[0].fail();
    expect(workers.every((w) => w.terminated)).toBe(true);
    expect(doc.layout.plan).toEqual(arrange(input)?.plan);
    expect(ui.progress).toBeNull();

    driver.rearrange(4);
    expect(created()).toBe(2);
    expect(ui.progress).toBeNull(); // the page's own run shows no progress
    expect(placedIds()).toHaveLength(130);
  });

  it('ignores a failure once no run is pending, but never uses the workers again', () => {
    usePhotos(5);
    const { driver, workers } = withWorkers(2);
    driver.rearrange(5);
    answerAll(workers);
    const before = layoutCopy();
    workers[1].fail();
    expect(layoutCopy()).toEqual(before);
    driver.rearrange(6);
    expect(workers.every((w) => w.posted.length === 1)).toBe(true);
    expect(driver.arrangeWorker()).toBeNull();
  });
});

describe('arrange driver without workers', () => {
  it('arranges on the page at once, without progress, and tries to create a worker only once', () => {
    usePhotos(121);
    const { driver, created } = withoutWorkers();
    driver.rearrange(9);
    expect(ui.progress).toBeNull();
    expect(placedIds()).toHaveLength(121);
    driver.rearrange(10);
    expect(created()).toBe(1);
  });

  it.each([
    ['margins wider than the page', () => (doc.style.marginMm = 200)],
    ['an emptied width field', () => (doc.page.width = NaN)],
    ['a zero DPI', () => (doc.page.dpi = 0)],
  ])('leaves no "Arranging" on screen for a page with %s', (_, spoil) => {
    for (const setup of [withoutWorkers(), withWorkers(2)]) {
      usePhotos(125);
      spoil();
      setup.driver.rearrange(11);
      answerAll(setup.workers);
      expect(ui.progress).toBeNull();
      expect(doc.layout.plan).not.toBeNull();
    }
  });

  it('clears the layout at once when there is nothing to arrange, without a run', () => {
    usePhotos(3);
    doc.layout.plan = { panels: [], centerpiece: null, centerpieceSlot: -1, slotCount: 0 };
    doc.layout.assignment = ['id-0'];
    doc.photos = [];
    doc.centerpiece = { kind: 'photo', id: 'id-0' }; // its photo is gone
    const { driver, workers } = withWorkers(2);
    driver.rearrange();
    expect(doc.layout.plan).toBeNull();
    expect(doc.layout.assignment).toEqual([]);
    expect(driver.token).toBe(0);
    expect(workers).toHaveLength(0);
  });

  it('never brings back photos removed while their run was under way', () => {
    usePhotos(130);
    const { driver, workers } = withWorkers(2);
    driver.rearrange(1);
    doc.photos = [];
    driver.rearrange();
    answerAll(workers);
    expect(doc.layout.plan).toBeNull();
    expect(doc.layout.assignment).toEqual([]);
    expect(ui.progress).toBeNull();
    workers[0].fail(); // nothing is left to redo on the page
    expect(doc.layout.plan).toBeNull();
  });

  it('leaves a document that replaced the arranged one (undo, open) as it came', () => {
    usePhotos(130);
    const { driver, workers } = withWorkers(2);
    driver.rearrange(1);
    const opened = defaultDocument();
    opened.photos = [doc.photos[0]];
    opened.layout = { plan: null, assignment: ['id-0'], lockedIds: [], cellShapes: 'varied' };
    replaceDocument(opened);
    answerAll(workers);
    expect(doc.layout.plan).toBeNull();
    expect(doc.layout.assignment).toEqual(['id-0']);
    expect(ui.progress).toBeNull();
  });

  it('arranges a text box alone into a centre-only layout', () => {
    doc.centerpiece = defaultBox();
    const { driver } = withoutWorkers();
    driver.rearrange();
    const plan = doc.layout.plan as LayoutPlan;
    expect(plan.panels).toEqual([]);
    expect(plan.slotCount).toBe(1);
    expect(doc.layout.assignment).toEqual(['']);
  });
});

describe('shuffles', () => {
  /** Math.random's next answers, each the seed floor(r × 4294967295) a shuffle draws. */
  const drawSeeds = (...rs: number[]) => {
    const random = vi.spyOn(Math, 'random');
    for (const r of rs) random.mockReturnValueOnce(r);
    random.mockReturnValue(0.75);
  };
  const seedOf = (r: number) => Math.floor(r * 4294967295);

  afterEach(() => {
    vi.restoreAllMocks();
  });

  it('shuffles again when a fresh seed finds the layout already shown', () => {
    usePhotos(9);
    const { driver, workers } = withWorkers(2);
    drawSeeds(0.25, 0.25, 0.5);
    driver.rearrange();
    answerAll(workers);
    const shown = layoutCopy();
    driver.rearrange(); // draws 0.25 again: the same layout, so it tries 0.5
    answerAll(workers);
    expect(lastInput(workers).seed).toBe(seedOf(0.5));
    const expected = arrange(lastInput(workers))!;
    expect(doc.layout.plan).toEqual(expected.plan);
    expect(doc.layout.assignment).toEqual(expected.assignment);
    expect(layoutCopy()).not.toEqual(shown);
    expect(ui.progress).toBeNull();
  });

  it('gives up after a few seeds when only one layout exists, and keeps a given seed as asked', () => {
    usePhotos(1);
    const { driver } = withoutWorkers();
    const random = vi.spyOn(Math, 'random');
    driver.rearrange(3);
    const shown = layoutCopy();
    driver.rearrange(3);
    expect(random).not.toHaveBeenCalled();
    driver.rearrange();
    expect(random).toHaveBeenCalledTimes(5);
    expect(layoutCopy()).toEqual(shown);
  });
});

describe('run input', () => {
  it.each([
    [120, 18, false],
    [121, 18, true],
    [400, 18, true],
    [401, 9, true],
    [700, 9, true],
    [701, 5, true],
  ])('%i photos: %i candidates, progress shown: %s', (count, candidates, shown) => {
    expect(candidateCount(count)).toBe(candidates);
    usePhotos(count);
    const { driver, workers } = withWorkers(4);
    driver.rearrange(1);
    const input = lastInput(workers);
    expect(input.candidates).toBe(candidates);
    expect(workers.reduce((sum, w) => sum + (w.posted[0]?.range?.count ?? 0), 0)).toBe(candidates);
    expect(ui.progress !== null).toBe(shown);
  });

  it('sends photos without thumbnails and the colour keys known so far', () => {
    usePhotos(2);
    doc.colourSort = { enabled: false, axis: 'vertical', mode: 'hue' };
    const { driver, workers } = withWorkers(1);
    driver.rearrange(77);
    const input = lastInput(workers);
    expect(input.seed).toBe(77);
    expect(input.photos.map((p) => (p as { thumb?: string }).thumb)).toEqual(['', '']);
    expect(input.colourKeys).toEqual({ 'id-0': 180, 'id-1': 180 });
    expect(input.colourSort).toEqual({ enabled: false, axis: 'vertical' });
    expect(doc.photos[0].thumb).toBe('data:0');
  });

  it('asks for the document’s cell shapes, each cell shaped like its photo when chosen', () => {
    usePhotos(5);
    const { driver, workers } = withWorkers(2);
    driver.rearrange(3);
    expect(lastInput(workers).cellShapes).toBe('varied');
    doc.layout.cellShapes = 'photo';
    driver.rearrange(3);
    expect(lastInput(workers).cellShapes).toBe('photo');
    answerAll(workers);
    expect(doc.layout.plan).toEqual(arrange(lastInput(workers))?.plan);
    expect(doc.layout.cellShapes).toBe('photo');
  });

  it('takes locked photos’ centres from the current plan in the current page geometry', () => {
    usePhotos(4);
    const { driver } = withoutWorkers();
    driver.rearrange(5);
    const slot = doc.layout.assignment.indexOf('id-2');
    doc.layout.lockedIds = ['id-2'];
    const inner = { x: 10, y: 10, w: 4000, h: 3000 };
    const centres = lockedCentresFor(inner, 0, 0.4);
    expect([...centres.keys()]).toEqual(['id-2']);
    const { x, y } = centres.get('id-2')!;
    const other = lockedCentresFor({ ...inner, w: 2000 }, 0, 0.4).get('id-2')!;
    expect(other.x - 10).toBeCloseTo((x - 10) / 2);
    expect(other.y).toBe(y);
    expect(slot).toBeGreaterThanOrEqual(0);
  });

  it('describes the centrepiece by its aspect, and none for a photo that is gone', () => {
    usePhotos(2);
    doc.centerpiece = { kind: 'photo', id: 'id-1' };
    expect(centerpieceSpec()).toEqual({ aspect: 2000 / 3000, photoId: 'id-1' });
    doc.centerpiece = { kind: 'photo', id: 'gone' };
    expect(centerpieceSpec()).toBeNull();
    doc.centerpiece = { ...defaultBox(), aspect: 2.5 };
    expect(centerpieceSpec()).toEqual({ aspect: 2.5, photoId: null });
  });
});

function lastInput(workers: FakeWorker[]): ArrangeInput {
  const requests = workers.flatMap((w) => w.posted);
  return requests[requests.length - 1].input;
}
