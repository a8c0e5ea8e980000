// Arranging 1000 photos: one thread trying every candidate against the candidates spread over
// one worker thread per processor, as the page's layout workers do. Prints both wall times and
// checks that both give the same layout. Run: bench/page/run-arrange-split.sh
import { availableParallelism } from 'node:os';
import { Worker, isMainThread, parentPort } from 'node:worker_threads';
import {
  arrange,
  arrangeCandidates,
  bestCandidate,
  splitCandidates,
} from '../../ui/arrange/arrange';
import { A4_INNER, arrangeInput, cameraPhotos } from '../../ui/arrange/test-fixtures';
import type { ArrangeInput, ScoredCandidate } from '../../ui/arrange/types';
import {
  handleArrangeRequest,
  type ArrangeRequest,
  type ArrangeWorkerMessage,
} from '../../ui/arrange/worker-protocol';

const PHOTOS = 1000;
const CANDIDATES = 5; // what the page tries for more than 700 photos
const SHAPE_ODDS = [0.3, 0.25, 0.15, 0.2, 0.1];

function benchInput(seed: number): ArrangeInput {
  return arrangeInput(cameraPhotos(PHOTOS, 2024, SHAPE_ODDS), {
    seed,
    candidates: CANDIDATES,
    inner: A4_INNER,
    spacing: 35,
  });
}

/** One run over the pool: each worker searches its range, the bests merged in range order. */
function arrangeOnPool(workers: Worker[], input: ArrangeInput): Promise<ScoredCandidate | null> {
  const ranges = splitCandidates(input.candidates, workers.length);
  return Promise.all(
    ranges.map(
      (range, k) =>
        new Promise<ScoredCandidate | null>((resolve) => {
          const onMessage = (message: ArrangeWorkerMessage) => {
            if (!('best' in message)) return;
            workers[k].off('message', onMessage);
            resolve(message.best);
          };
          workers[k].on('message', onMessage);
          workers[k].postMessage({
            token: 1,
            input,
            range,
          } satisfies ArrangeRequest);
        }),
    ),
  ).then(bestCandidate);
}

const seconds = (ms: number): string => `${(ms / 1000).toFixed(3)} s`;

/** Processor time of this thread's process, ms; only the main thread works while it is read. */
const cpuMs = (): number => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

/**
 * Processor time of each worker's range when searched alone: the largest is the split run's
 * wall time on a machine with a free processor per worker, whatever else runs now.
 */
function rangeCpuMs(input: ArrangeInput, workers: number): number[] {
  return splitCandidates(input.candidates, workers).map((range) => {
    const start = cpuMs();
    arrangeCandidates(input, range);
    return cpuMs() - start;
  });
}

async function main(): Promise<void> {
  const processors = availableParallelism();
  const workers = Array.from(
    { length: processors },
    () => new Worker(new URL(import.meta.url), { workerData: null }),
  );
  // Warm both paths up so that neither pays for compilation.
  arrange({ ...benchInput(1), candidates: 1 });
  await arrangeOnPool(workers, { ...benchInput(1), candidates: processors });

  console.log(`${PHOTOS} photos × ${CANDIDATES} candidates, ${processors} processors`);
  for (const seed of [11, 22, 33]) {
    const input = benchInput(seed);
    const t0 = performance.now();
    const single = arrange(input);
    const t1 = performance.now();
    const split = await arrangeOnPool(workers, input);
    const t2 = performance.now();
    const same =
      JSON.stringify(single) ===
      JSON.stringify(split && { plan: split.plan, assignment: split.assignment });
    const ranges = rangeCpuMs(input, workers.length);
    console.log(
      `seed ${seed}:  one thread ${seconds(t1 - t0)}   ${workers.length} workers ${seconds(t2 - t1)}   same layout: ${same ? 'yes' : 'NO'}   processor time per range ${ranges.map(seconds).join(', ')}`,
    );
  }
  await Promise.all(workers.map((worker) => worker.terminate()));
}

if (isMainThread) {
  await main();
} else {
  parentPort?.on('message', (request: ArrangeRequest) =>
    handleArrangeRequest(request, (message) => parentPort?.postMessage(message)),
  );
}
