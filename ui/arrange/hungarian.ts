/**
 * Minimum-cost perfect matching of n rows to n columns (Hungarian algorithm,
 * O(n³) form with row and column potentials). `cost` is row-major, n × n.
 * Returns each row's column.
 *
 * Layouts must come out identical on every run, so this keeps the textbook
 * arithmetic and its tie rule (strict comparisons: the lowest column wins)
 * and only leaves out work whose result is already known:
 * - a free column's pending `minv -= delta` is applied during the next scan,
 *   the same subtraction where the value is next read (the last one of a
 *   row's search is never read and is dropped);
 * - potentials move only for the columns visited so far, kept in a list;
 * - a zero delta changes nothing and is skipped;
 * - a row whose costs equal those of a row already scanned since the last
 *   nonzero delta, with a potential no greater, cannot lower any `minv`
 *   (rounding is monotonic), so its scan is skipped. The minimum is then
 *   found from each block's minimum, which every scan records on the way
 *   and a skipped scan updates for the one block whose column became used.
 *   Photos of the same shape without faces make many such rows.
 */
export function solveAssignmentFlat(cost: Float64Array, n: number): Int32Array {
  const u = new Float64Array(n + 1);
  const v = new Float64Array(n + 1);
  const minv = new Float64Array(n + 1);
  const p = new Int32Array(n + 1);
  const way = new Int32Array(n + 1);
  const used = new Uint8Array(n + 1);
  const visited = new Int32Array(n + 1);
  // Per block of columns: its free column of least minv, the lowest of equals; -1 if none is free.
  const blockCount = Math.ceil((n + 1) / BLOCK);
  const blockBest = new Int32Array(blockCount).fill(-1);

  const rowClass = identicalRowClasses(cost, n);
  const classCount = rowClass.reduce((most, c) => Math.max(most, c + 1), 0);
  // Per class: the epoch of its last scan and the largest potential scanned in that epoch.
  // An epoch ends with every nonzero subtraction from minv.
  const scannedEpoch = new Int32Array(classCount).fill(-1);
  const scannedU = new Float64Array(classCount);
  let epoch = 0;

  for (let i = 1; i <= n; i++) {
    p[0] = i;
    let j0 = 0;
    minv.fill(Infinity);
    used.fill(0);
    let visitedCount = 0;
    let pending = 0;
    epoch++;
    do {
      used[j0] = 1;
      visited[visitedCount++] = j0;
      const i0 = p[j0];
      const ui0 = u[i0];
      const rowKind = rowClass[i0 - 1];
      let delta = Infinity;
      let j1 = -1;
      if (pending === 0 && scannedEpoch[rowKind] === epoch && ui0 <= scannedU[rowKind]) {
        const block = (j0 / BLOCK) | 0;
        blockBest[block] = bestInBlock(block, n, minv, used);
        for (let b = 0; b < blockCount; b++) {
          const j = blockBest[b];
          if (j >= 0 && minv[j] < delta) {
            delta = minv[j];
            j1 = j;
          }
        }
      } else {
        const row = (i0 - 1) * n - 1; // cost[row + j] is column j (1-based)
        for (let b = 0; b < blockCount; b++) {
          let best = -1;
          let least = Infinity;
          for (
            let j = Math.max(1, b * BLOCK), end = Math.min(n, b * BLOCK + BLOCK - 1);
            j <= end;
            j++
          ) {
            if (used[j] !== 0) continue;
            let m = minv[j] - pending;
            const cur = cost[row + j] - ui0 - v[j];
            if (cur < m) {
              m = cur;
              way[j] = j0;
            }
            minv[j] = m;
            if (m < least || best < 0) {
              least = m;
              best = j;
            }
          }
          blockBest[b] = best;
          if (least < delta) {
            delta = least;
            j1 = best;
          }
        }
        if (pending !== 0) epoch++;
        if (scannedEpoch[rowKind] !== epoch || ui0 > scannedU[rowKind]) {
          scannedEpoch[rowKind] = epoch;
          scannedU[rowKind] = ui0;
        }
      }
      if (j1 < 0 || !(delta < Infinity))
        throw new RangeError('assignment costs must be finite numbers');
      if (delta !== 0) {
        for (let k = 0; k < visitedCount; k++) {
          const j = visited[k];
          u[p[j]] += delta;
          v[j] -= delta;
        }
      }
      pending = delta;
      j0 = j1;
    } while (p[j0] !== 0);
    do {
      const j1 = way[j0];
      p[j0] = p[j1];
      j0 = j1;
    } while (j0 !== 0);
  }

  const columnOfRow = new Int32Array(n).fill(-1);
  for (let j = 1; j <= n; j++) if (p[j] > 0) columnOfRow[p[j] - 1] = j - 1;
  return columnOfRow;
}

/** Same as solveAssignmentFlat for a square matrix given as rows (photos) of columns (cells). */
export function solveAssignment(cost: readonly (readonly number[])[]): number[] {
  const n = cost.length;
  const flat = new Float64Array(n * n);
  cost.forEach((row, i) => {
    if (row.length !== n) throw new RangeError('the cost matrix must be square');
    flat.set(row, i * n);
  });
  return Array.from(solveAssignmentFlat(flat, n));
}

/** Columns per block of the minimum search. */
const BLOCK = 32;

/** The free column of least minv in a block, the lowest of equals; -1 if none is free. */
function bestInBlock(block: number, n: number, minv: Float64Array, used: Uint8Array): number {
  let best = -1;
  for (
    let j = Math.max(1, block * BLOCK), end = Math.min(n, block * BLOCK + BLOCK - 1);
    j <= end;
    j++
  ) {
    if (used[j] === 0 && (best < 0 || minv[j] < minv[best])) best = j;
  }
  return best;
}

/**
 * Numbers the rows so that rows with equal costs share a number. Rows are
 * bucketed by a hash of their bits and then compared value by value.
 */
function identicalRowClasses(cost: Float64Array, n: number): Int32Array {
  const words = new Uint32Array(cost.buffer, cost.byteOffset, n * n * 2);
  const classes = new Int32Array(n);
  const firstRowOfClass: number[] = [];
  const classesByHash = new Map<number, number[]>();
  for (let i = 0; i < n; i++) {
    let hash = 0x811c9dc5;
    for (let k = i * n * 2, end = k + n * 2; k < end; k++)
      hash = Math.imul(hash ^ words[k], 0x01000193);
    let bucket = classesByHash.get(hash);
    if (bucket === undefined) {
      bucket = [];
      classesByHash.set(hash, bucket);
    }
    let found = -1;
    for (const c of bucket) {
      if (rowsEqual(cost, n, firstRowOfClass[c], i)) {
        found = c;
        break;
      }
    }
    if (found < 0) {
      found = firstRowOfClass.length;
      firstRowOfClass.push(i);
      bucket.push(found);
    }
    classes[i] = found;
  }
  return classes;
}

function rowsEqual(cost: Float64Array, n: number, a: number, b: number): boolean {
  for (let j = 0; j < n; j++) if (cost[a * n + j] !== cost[b * n + j]) return false;
  return true;
}
