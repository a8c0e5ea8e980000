// Times one arrangement run, and its cost matrices and matchings separately,
// for the photo counts and candidate counts the page uses. Run: bench/arrange/run.sh
import { arrange } from '../../ui/arrange/arrange';
import { solveAssignmentFlat } from '../../ui/arrange/hungarian';
import { PairScorer } from '../../ui/arrange/pair-score';
import { makePlainPlan, planRects } from '../../ui/arrange/plan';
import { mulberry32, type Random } from '../../ui/arrange/random';
import type { ArrangeInput, ArrangePhoto, FaceBox, Rect } from '../../ui/arrange/types';

const SHAPES: [number, number][] = [
  [6000, 4000],
  [4000, 6000],
  [4032, 3024],
  [3024, 4032],
  [3000, 3000],
];
const SHAPE_ODDS = [0.3, 0.25, 0.15, 0.2, 0.1];

// A4 at 300 DPI with the default 5 mm margin and 3 mm spacing.
const INNER: Rect = { x: 59, y: 59, w: 2362, h: 3390 };
const SPACING = 35;

function pickShape(random: Random): [number, number] {
  let r = random();
  for (let i = 0; i < SHAPES.length; i++) {
    r -= SHAPE_ODDS[i];
    if (r < 0) return SHAPES[i];
  }
  return SHAPES[SHAPES.length - 1];
}

function makeFaces(random: Random): FaceBox[] {
  if (random() >= 1 / 3) return [];
  const count = 1 + Math.floor(random() * 5);
  return Array.from({ length: count }, () => {
    const w = 0.05 + random() * 0.15;
    const h = w * (1 + random() * 0.4);
    return { x: random() * (1 - w), y: random() * (1 - h), w, h };
  });
}

function makePhotos(count: number): ArrangePhoto[] {
  const random = mulberry32(2024);
  return Array.from({ length: count }, (_, i) => {
    const [width, height] = pickShape(random);
    return { id: `photo-${i}`, width, height, faces: makeFaces(random), focusX: 0.5, focusY: 0.5 };
  });
}

function makeInput(photos: ArrangePhoto[], candidates: number): ArrangeInput {
  return {
    seed: 123456789,
    candidates,
    photos,
    colourKeys: {},
    inner: INNER,
    spacing: SPACING,
    centerScale: 0.4,
    centerpiece: null,
    lockedIds: [],
    lockedCentres: [],
    colourSort: { enabled: false, axis: 'horizontal' },
  };
}

/** Cost-matrix and matching time over the same candidate plans that `arrange` tries. */
function timeParts(photos: ArrangePhoto[], candidates: number): { matrix: number; solver: number } {
  const master = mulberry32(123456789);
  const scorer = new PairScorer();
  let matrix = 0;
  let solver = 0;
  for (let c = 0; c < candidates; c++) {
    const plan = makePlainPlan(photos.length, INNER, mulberry32(Math.floor(master() * 4294967295)));
    const cells = planRects(plan, INNER, SPACING, 0.4) as Rect[];
    const t0 = performance.now();
    const { costs } = scorer.costMatrix(photos, cells);
    const t1 = performance.now();
    solveAssignmentFlat(costs, photos.length);
    const t2 = performance.now();
    matrix += t1 - t0;
    solver += t2 - t1;
  }
  return { matrix, solver };
}

const RUNS: [number, number][] = [
  [120, 18],
  [400, 18],
  [700, 9],
  [1000, 5],
];

const seconds = (ms: number): string => (ms / 1000).toFixed(3).padStart(7);
/** Processor time of this process in ms; wall time is inflated when other work shares the cores. */
const cpuMs = (): number => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

// One warm-up so that the first row does not pay for compilation.
arrange(makeInput(makePhotos(60), 2));

console.log('photos  candidates  arrange wall (s)  arrange cpu (s)  cost matrices (s)  matching (s)');
for (const [count, candidates] of RUNS) {
  const photos = makePhotos(count);
  const t0 = performance.now();
  const c0 = cpuMs();
  arrange(makeInput(photos, candidates));
  const cpu = cpuMs() - c0;
  const wall = performance.now() - t0;
  const { matrix, solver } = timeParts(photos, candidates);
  console.log(
    `${String(count).padStart(6)}  ${String(candidates).padStart(10)}  ${seconds(wall)}           ${seconds(cpu)}          ${seconds(matrix)}            ${seconds(solver)}`,
  );
}
