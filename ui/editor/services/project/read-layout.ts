// The arrangement of a project file. A stored plan is used as it is when it is whole: every slot
// from 0 to its count once, cuts with a direction and a ratio strictly between 0 and 1. A plan
// with anything missing or out of range is dropped, and the page arranges the photos afresh.
import type { BandName, CellShapes, LayoutNode, LayoutPanel, LayoutPlan } from '../../../arrange';
import type { LayoutState } from '../../document/types';
import { isRecord, type StoredRecord } from './read-values';

const BANDS_AROUND_CENTRE: readonly BandName[] = ['top', 'bottom', 'left', 'right'];

/**
 * Far deeper than any arrangement makes (its cuts stay near the middle), and shallow enough for
 * the recursive JSON writer that saves the plan again.
 */
const MAX_TREE_DEPTH = 256;

/** Leaves seen while reading a plan's trees; the walk stops early once a slot repeats. */
class SlotTally {
  private readonly seen = new Set<number>();
  constructor(private readonly slotCount: number) {}

  accept(slot: unknown): boolean {
    if (typeof slot !== 'number' || !Number.isInteger(slot)) return false;
    if (slot < 0 || slot >= this.slotCount || this.seen.has(slot)) return false;
    this.seen.add(slot);
    return true;
  }

  get count(): number {
    return this.seen.size;
  }
}

/** A copy of a stored tree, or null when any node is malformed. Walks without recursion. */
function readTree(stored: unknown, tally: SlotTally): LayoutNode | null {
  const root: { node?: LayoutNode } = {};
  const pending: { stored: unknown; depth: number; assign: (node: LayoutNode) => void }[] = [
    { stored, depth: 1, assign: (node) => (root.node = node) },
  ];
  while (pending.length > 0) {
    const { stored: current, depth, assign } = pending.pop()!;
    if (!isRecord(current) || depth > MAX_TREE_DEPTH) return null;
    if (current.kind === 'leaf') {
      if (!tally.accept(current.slot)) return null;
      assign({ kind: 'leaf', slot: current.slot as number });
      continue;
    }
    const { orient, ratio } = current;
    const usableRatio = typeof ratio === 'number' && ratio > 0 && ratio < 1;
    if (current.kind !== 'split' || (orient !== 'row' && orient !== 'col') || !usableRatio) {
      return null;
    }
    const split = { kind: 'split', orient, ratio } as Extract<LayoutNode, { kind: 'split' }>;
    assign(split);
    pending.push(
      { stored: current.b, depth: depth + 1, assign: (node) => (split.b = node) },
      { stored: current.a, depth: depth + 1, assign: (node) => (split.a = node) },
    );
  }
  return root.node ?? null;
}

function readPanels(
  stored: unknown,
  bands: readonly BandName[],
  tally: SlotTally,
): LayoutPanel[] | null {
  if (!Array.isArray(stored)) return null;
  const used = new Set<BandName>();
  const panels: LayoutPanel[] = [];
  for (const panel of stored) {
    if (!isRecord(panel)) return null;
    const band = panel.band as BandName;
    if (!bands.includes(band) || used.has(band)) return null;
    used.add(band);
    const tree = readTree(panel.tree, tally);
    if (tree === null) return null;
    panels.push({ tree, band });
  }
  return panels;
}

/** A whole stored plan, copied, or null. */
export function readPlan(stored: unknown): LayoutPlan | null {
  if (!isRecord(stored)) return null;
  const { slotCount, centerpieceSlot } = stored;
  if (typeof slotCount !== 'number' || !Number.isInteger(slotCount) || slotCount < 0) return null;
  const tally = new SlotTally(slotCount);

  if (stored.centerpiece === null) {
    const panels = readPanels(stored.panels, ['full'], tally);
    if (panels === null || panels.length !== 1 || centerpieceSlot !== -1) return null;
    if (tally.count !== slotCount) return null;
    return { panels, centerpiece: null, centerpieceSlot: -1, slotCount };
  }

  if (!isRecord(stored.centerpiece)) return null;
  const aspect = stored.centerpiece.aspect;
  if (typeof aspect !== 'number' || !Number.isFinite(aspect) || aspect <= 0) return null;
  // The centre is the last slot and no leaf: the band leaves take every number below it.
  if (centerpieceSlot !== slotCount - 1) return null;
  tally.accept(centerpieceSlot);
  const panels = readPanels(stored.panels, BANDS_AROUND_CENTRE, tally);
  if (panels === null || tally.count !== slotCount) return null;
  return { panels, centerpiece: { aspect }, centerpieceSlot, slotCount };
}

/** Photo ids by slot: one entry per slot of the plan, null where the stored entry is no id. */
function readAssignment(stored: unknown, plan: LayoutPlan | null): (string | null)[] {
  if (plan === null || !Array.isArray(stored)) return [];
  return Array.from({ length: plan.slotCount }, (_, slot) => {
    const id: unknown = stored[slot];
    return typeof id === 'string' ? id : null;
  });
}

/** The locks that name photos of the project, each once. */
function readLockedIds(stored: unknown, photoIds: ReadonlySet<string>): string[] {
  if (!Array.isArray(stored)) return [];
  const ids = stored.filter((id): id is string => typeof id === 'string' && photoIds.has(id));
  return [...new Set(ids)];
}

/** Files from before the choice existed, and any other word, cut the page as before. */
function readCellShapes(stored: unknown): CellShapes {
  return stored === 'photo' ? 'photo' : 'varied';
}

export function readLayout(stored: unknown, photoIds: ReadonlySet<string>): LayoutState {
  const layout: StoredRecord = isRecord(stored) ? stored : {};
  const plan = readPlan(layout.plan);
  return {
    plan,
    assignment: readAssignment(layout.assignment, plan),
    lockedIds: readLockedIds(layout.lockedIds, photoIds),
    cellShapes: readCellShapes(layout.cellShapes),
  };
}
