// Times one arrangement run, and its cost matrices and matchings separately,
// for the photo counts and candidate counts the page uses. Run: bench/arrange/run.sh
import { arrange } from '../../ui/arrange/arrange';
import { solveAssignmentFlat } from '../../ui/arrange/hungarian';
import { PairScorer } from '../../ui/arrange/pair-score';
import { makePlainPlan, planRects } from '../../ui/arrange/plan';
import { mulberry32 } from '../../ui/arrange/random';
import { A4_INNER, arrangeInput, cameraPhotos } from '../../ui/arrange/test-fixtures';
import type { ArrangeInput, ArrangePhoto, Rect } from '../../ui/arrange/types';

// How often each camera shape turns up in a typical set of photos.
const SHAPE_ODDS = [0.3, 0.25, 0.15, 0.2, 0.1];
const makePhotos = (count: number): ArrangePhoto[] => cameraPhotos(count, 2024, SHAPE_ODDS);

// The default 3 mm spacing at 300 DPI, on A4 with its 5 mm margin.
const SPACING = 35;
const SEED = 123456789;

const makeInput = (photos: ArrangePhoto[], candidates: number): ArrangeInput =>
  arrangeInput(photos, {
    seed: SEED,
    candidates,
    inner: A4_INNER,
    spacing: SPACING,
  });

/** Cost-matrix and matching time over the same candidate plans that `arrange` tries. */
function timeParts(photos: ArrangePhoto[], candidates: number): { matrix: number; solver: number } {
  const master = mulberry32(SEED);
  const scorer = new PairScorer();
  let matrix = 0;
  let solver = 0;
  for (let c = 0; c < candidates; c++) {
    const plan = makePlainPlan(
      photos.length,
      A4_INNER,
      mulberry32(Math.floor(master() * 4294967295)),
    );
    const cells = planRects(plan, A4_INNER, SPACING, 0.4) as Rect[];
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

console.log(
  'photos  candidates  arrange wall (s)  arrange cpu (s)  cost matrices (s)  matching (s)',
);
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
