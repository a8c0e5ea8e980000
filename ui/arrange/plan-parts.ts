// Parts of a stored plan's tree: the way down to a slot, a part's slots and the rectangle its
// cells fill.
import type { Cell, LayoutNode, Rect } from './types';

/** The nodes from `root` down to the leaf of `slot`, both included; null when it has none. */
export function pathTo(root: LayoutNode, slot: number): LayoutNode[] | null {
  if (root.kind === 'leaf') return root.slot === slot ? [root] : null;
  const below = pathTo(root.a, slot) ?? pathTo(root.b, slot);
  return below === null ? null : [root, ...below];
}

export function slotsOf(node: LayoutNode): number[] {
  return node.kind === 'leaf' ? [node.slot] : [...slotsOf(node.a), ...slotsOf(node.b)];
}

/** The rectangle the cells fill together; null when one of them has none. */
export function boundingBox(cells: readonly Cell[]): Rect | null {
  if (cells.length === 0 || cells.some((cell) => cell === null)) return null;
  const rects = cells as Rect[];
  const x = Math.min(...rects.map((r) => r.x));
  const y = Math.min(...rects.map((r) => r.y));
  const right = Math.max(...rects.map((r) => r.x + r.w));
  const bottom = Math.max(...rects.map((r) => r.y + r.h));
  return { x, y, w: right - x, h: bottom - y };
}
