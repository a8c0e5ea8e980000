// The layout workers: one arrangement run is cut into ranges of candidates searched on as many
// background threads as the machine has processors, and their bests merged. The merge keeps the
// same candidate as one thread trying them all in order, so the result does not depend on the
// number of workers.
import {
  bestCandidate,
  splitCandidates,
  type ArrangeInput,
  type ArrangeRequest,
  type ArrangeResult,
  type ArrangeWorkerMessage,
  type ScoredCandidate,
} from '../../../arrange';

/** What the pool needs of a worker; tests stand in their own. */
export interface LayoutWorker {
  postMessage(message: ArrangeRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<ArrangeWorkerMessage>) => void) | null;
  onerror: ((event: Event) => void) | null;
  onmessageerror: ((event: MessageEvent) => void) | null;
}

export type LayoutWorkerFactory = () => LayoutWorker;

export const createModuleWorker: LayoutWorkerFactory = () =>
  new Worker(new URL('../../../arrange/arrange.worker.ts', import.meta.url), {
    type: 'module',
  }) as unknown as LayoutWorker;

/** No run uses more candidates than this, so more workers would idle. */
const MOST_CANDIDATES = 18;

/** Workers to start: one per processor, at least one. */
export function workerCountFor(processors: number | undefined): number {
  const count = Math.floor(processors ?? 1);
  return Number.isFinite(count) ? Math.max(1, Math.min(count, MOST_CANDIDATES)) : 1;
}

export interface RunListener {
  /** Candidates tried so far across all workers, of `total`. */
  progress(current: number, total: number): void;
  result(result: ArrangeResult | null): void;
}

interface Run {
  token: number;
  input: ArrangeInput;
  listener: RunListener;
  /** Per worker in use: candidates tried, and its range's best once answered. */
  tried: number[];
  bests: (ScoredCandidate | null | undefined)[];
}

/**
 * A live set of workers. Answers older than the latest run are dropped. When
 * any worker fails, the pool terminates them all and hands the unanswered
 * run back through `onFailure`.
 */
export class LayoutWorkerPool {
  private run: Run | null = null;
  private failed = false;

  private constructor(
    private readonly workers: LayoutWorker[],
    private readonly onFailure: (unanswered: { token: number; input: ArrangeInput } | null) => void,
  ) {
    workers.forEach((worker, k) => {
      worker.onmessage = (event) => this.receive(k, event.data);
      worker.onerror = (event) => {
        event.preventDefault();
        this.fail();
      };
      worker.onmessageerror = () => this.fail();
    });
  }

  /** Starts `count` workers; null if any of them cannot be created. */
  static start(
    create: LayoutWorkerFactory,
    count: number,
    onFailure: (unanswered: { token: number; input: ArrangeInput } | null) => void,
  ): LayoutWorkerPool | null {
    const workers: LayoutWorker[] = [];
    try {
      for (let k = 0; k < count; k++) workers.push(create());
    } catch {
      for (const worker of workers) worker.terminate();
      return null;
    }
    return new LayoutWorkerPool(workers, onFailure);
  }

  get size(): number {
    return this.workers.length;
  }

  /** Posts a run; it supersedes the one before, whose answers are then ignored. */
  post(token: number, input: ArrangeInput, listener: RunListener): void {
    const ranges = splitCandidates(input.candidates, this.workers.length);
    this.run = {
      token,
      input,
      listener,
      tried: ranges.map(() => 0),
      bests: ranges.map(() => undefined),
    };
    try {
      ranges.forEach((range, k) => this.workers[k].postMessage({ token, input, range }));
    } catch {
      this.fail();
    }
  }

  /** Forgets the run under way: its answers are ignored and a failure no longer redoes it. */
  dropRun(): void {
    this.run = null;
  }

  private receive(worker: number, message: ArrangeWorkerMessage): void {
    const run = this.run;
    if (run === null || message.token !== run.token || worker >= run.bests.length) return;
    if ('progress' in message) {
      run.tried[worker] = message.progress.current;
      run.listener.progress(
        run.tried.reduce((sum, n) => sum + n, 0),
        run.input.candidates,
      );
    } else if ('best' in message) {
      run.bests[worker] = message.best;
      if (run.bests.every((best) => best !== undefined)) {
        this.run = null;
        // Ranges are merged in candidate order, as one worker would have met them.
        const best = bestCandidate(run.bests);
        run.listener.result(best && { plan: best.plan, assignment: best.assignment });
      }
    }
  }

  private fail(): void {
    if (this.failed) return;
    this.failed = true;
    for (const worker of this.workers) {
      worker.onmessage = null;
      worker.onerror = null;
      worker.onmessageerror = null;
      worker.terminate();
    }
    const run = this.run;
    this.run = null;
    this.onFailure(run && { token: run.token, input: run.input });
  }
}
