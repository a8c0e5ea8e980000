import type { LockedCentres } from './assign';
import { areaTargets, balanceAreas } from './area-balance';
import {
  fitToRegion,
  leafCount,
  leavesOf,
  toLayoutNode,
  type FitLeaf,
  type FitNode,
} from './fitted-tree';
import { faceUnion } from './framing';
import { keptLockLayout } from './kept-locks';
import { buildPhotoTree, improveShapes } from './photo-tree';
import { apportionSlots, bandShares, planRects } from './plan';
import { shuffledOrder, type Random } from './random';
import { SMALL_BAND, SmallBandCatalog } from './small-band';
import { orderByKeyWithinShapes, placeLockedByShape, type PlacedLeaf } from './shape-classes';
import { cropShare, photoFitCost } from './photo-fit-cost';
import type {
  ArrangeInput,
  ArrangePhoto,
  Assignment,
  FramedPhoto,
  BandName,
  LayoutPanel,
  LayoutPlan,
  Rect,
  ScoredAssignment,
} from './types';

/**
 * Most photos moved between bands in one candidate: a band of few photos fits some counts far
 * better. Each candidate moves a random number of them, so some keep the shares by area.
 */
const MOST_SHARE_MOVES = 6;
/** A band's cells may average at most this factor more or less than the page's. */
const FAIR_BAND = 1.4;
/** Sets of fewer photos give a band beside the centre one or two, which few photos fit. */
const FAIR_FROM = 20;
/** Bands whose fair share is under this many photos are left free, for the same reason. */
const FEWEST_FAIR = 2;

/**
 * The crop of a cell 1.15 × off its photo's shape: no cell of a layout keeping locked cells
 * should go further. Such layouts are tried this many times; when none stays within it, the least
 * cropped is kept, as a lock outweighs a crop.
 */
const MOST_CROP = 1 - 1 / 1.15;
const KEPT_TRIES = 6;

/** Under colour sort, a photo may trade places with one at most this many places on. */
const COLOUR_SWAP_REACH = 3;

/** Photos times cuts of the page tried per candidate, and the most cuts of one candidate. */
const CUT_BUDGET = 160;
const MOST_CUTS = 12;
/** A cut whose every region is this close to its trees' shape (|ln| of the width ratio) is kept. */
const CLOSE_FIT = 0.01;

/** The size a tree is fitted to, and the gap between its cells. */
interface Room {
  w: number;
  h: number;
  spacing: number;
}

interface Region {
  band: BandName;
  room: Room;
  tree: FitNode;
}

export interface PhotoShapedCandidate extends ScoredAssignment {
  plan: LayoutPlan;
}

/**
 * One candidate whose cells take their photos' shapes: a tree per region (the
 * inner rectangle, or each band around the centre) fitted exactly to it, the
 * photos in random order, or in key order under colour sort. Locks and colour
 * order are then met by trades between photos of one shape. The score is the
 * negated cost of the cells' crop, spread of sizes, locks' and keys' order.
 */
export function photoShapedCandidate(
  input: ArrangeInput,
  others: readonly ArrangePhoto[],
  centres: LockedCentres,
  key: (photo: ArrangePhoto) => number,
  random: Random,
): PhotoShapedCandidate {
  const { inner, spacing, centerScale, centerpiece, colourSort } = input;
  const aspects = others.map((photo) => photo.width / photo.height);
  const targets = areaTargets(others.map((photo) => photo.faces.length));
  const bounds = others.map(stretchBounds);
  // Locked cells that can be kept are kept: when no fill of the free parts stays within the crop
  // limit, the one with the smallest worst crop is taken rather than moving the locked cells.
  let leastCropped: { candidate: PhotoShapedCandidate; worstCrop: number } | null = null;
  for (let attempt = 0; attempt < KEPT_TRIES; attempt++) {
    const byShape = attempt % 2 === 1;
    const kept = keptLockLayout(input, others, aspects, targets, bounds, byShape, random);
    if (kept === null) break;
    const cells = planRects(kept.plan, inner, spacing, centerScale);
    const byId = new Map(others.map((photo) => [photo.id, photo]));
    const placedPhotos = kept.ids.map((id, slot) => ({
      photo: byId.get(id) as ArrangePhoto,
      cell: cells[slot],
    }));
    const worstCrop = Math.max(...placedPhotos.map(({ photo, cell }) => cropShare(photo, cell)));
    const assignment: Assignment = [...kept.ids];
    if (centerpiece !== null) assignment.push(centerpiece.photoId ?? '');
    const cost = photoFitCost(placedPhotos, input, centres, key);
    const candidate = { plan: kept.plan, assignment, score: -cost };
    if (worstCrop < MOST_CROP) return candidate;
    if (leastCropped === null || worstCrop < leastCropped.worstCrop) {
      leastCropped = { candidate, worstCrop };
    }
  }
  if (leastCropped !== null) return leastCropped.candidate;

  const partner = colourSort.enabled
    ? (place: number, count: number) => {
        const other = place + 1 + Math.floor(random() * COLOUR_SWAP_REACH);
        return other < count ? other : null;
      }
    : (_: number, count: number) => Math.floor(random() * count);

  // A small set in a band has few ways of filling it, so small mosaics cut the page several times
  // and keep the cut whose worst region is closest; large ones have ways enough in one.
  const cuts = Math.max(
    1,
    Math.min(MOST_CUTS, Math.floor(CUT_BUDGET / Math.max(1, others.length))),
  );
  const catalog = (): SmallBandCatalog => catalogFor(others, aspects, spacing);
  let regions: Region[] = [];
  let worst = Infinity;
  for (let cut = 0; cut < cuts && worst > CLOSE_FIT; cut++) {
    const order = colourSort.enabled ? keyOrder(others, key) : shuffledOrder(others.length, random);
    // Choosing small bands' photos by shape can starve the other bands of a small set, so every
    // other cut leaves them to chance.
    const tried = cutRegions(
      input,
      order,
      aspects,
      targets,
      cut % 2 === 0 ? catalog : null,
      random,
    );
    const error = improveShapes(
      tried.map(({ tree, room }) => ({ root: tree, width: room.w, height: room.h })),
      tried[0]?.room.spacing ?? 0,
      partner,
    );
    if (error < worst) {
      regions = tried;
      worst = error;
    }
  }

  // Bands of a few photos were chosen for their shapes; only the larger regions are evened.
  for (const region of regions) {
    if (leafCount(region.tree) > SMALL_BAND) balanceAreas([region], targets, random);
  }

  let placed = fitAndPlace(regions, input, bounds);
  const held = placeLockedByShape(placed.leaves, others, input.lockedIds, centres);
  if (colourSort.enabled) {
    orderByKeyWithinShapes(placed.leaves, held, colourSort.axis, (i) => key(others[i]));
  }
  // Trades keep every cell, but a photo's faces may allow it less stretch than its partner's.
  placed = fitAndPlace(regions, input, bounds);

  const slotCount =
    centerpiece === null ? Math.max(others.length, placed.leaves.length) : placed.leaves.length + 1;
  const assignment: Assignment = new Array<string | null>(slotCount).fill(null);
  placed.leaves.forEach(({ leaf }, slot) => {
    assignment[slot] = others[leaf.photo].id;
  });
  const plan: LayoutPlan =
    centerpiece === null
      ? {
          panels: [{ tree: placed.panels[0]?.tree ?? { kind: 'leaf', slot: 0 }, band: 'full' }],
          centerpiece: null,
          centerpieceSlot: -1,
          slotCount,
        }
      : {
          panels: placed.panels,
          centerpiece: { aspect: centerpiece.aspect },
          centerpieceSlot: slotCount - 1,
          slotCount,
        };
  if (centerpiece !== null) assignment[slotCount - 1] = centerpiece.photoId ?? '';
  const cells = planRects(plan, inner, spacing, centerScale);
  const cost = photoFitCost(
    placed.leaves.map(({ leaf }, slot) => ({ photo: others[leaf.photo], cell: cells[slot] })),
    input,
    centres,
    key,
  );
  return { plan, assignment, score: -cost };
}

/** The last catalog built for a list of photos: every candidate of one arrangement shares it. */
const catalogs = new WeakMap<
  readonly ArrangePhoto[],
  { spacing: number; catalog: SmallBandCatalog }
>();

function catalogFor(
  photos: readonly ArrangePhoto[],
  aspects: readonly number[],
  spacing: number,
): SmallBandCatalog {
  const known = catalogs.get(photos);
  if (known !== undefined && known.spacing === spacing) return known.catalog;
  const catalog = new SmallBandCatalog(aspects, spacing);
  catalogs.set(photos, { spacing, catalog });
  return catalog;
}

/**
 * The regions to fill (the inner rectangle, or each band around the centre, a few photos moved
 * between bands) with a tree for each. Around a centre, bands of few photos other than the
 * fullest take the photos whose shapes together come closest to theirs, from `catalog`; the
 * other bands share the rest of `order` by their shares.
 */
function cutRegions(
  input: ArrangeInput,
  order: readonly number[],
  aspects: readonly number[],
  targets: readonly number[],
  catalog: (() => SmallBandCatalog) | null,
  random: Random,
): Region[] {
  const { inner, spacing, centerScale, centerpiece } = input;
  if (centerpiece === null) {
    const room = usableRoom(inner, spacing);
    const tree = buildPhotoTree(order, aspects, targets, room.w, room.h, room.spacing, random);
    return order.length === 0 ? [] : [{ band: 'full', room, tree }];
  }
  const bands = bandShares(order.length, centerpiece.aspect, centerScale, inner, spacing);
  const areas = bands.map(({ band }) => band.w * band.h);
  const pageArea = areas.reduce((sum, area) => sum + area, 0);
  const fairly = order.length >= FAIR_FROM;
  const fair = fairly
    ? fairCounts(areas, order.length)
    : areas.map(() => ({ least: 1, most: Infinity }));
  const shares = variedShares(
    bands.map(({ share }) => share),
    fair,
    random,
  );
  const fullest = shares.indexOf(Math.max(...shares));
  const searched = bands.map(
    (_, i) => catalog !== null && i !== fullest && shares[i] <= SMALL_BAND,
  );
  const pool = [...order];
  const picks = bands.map(({ band }, i) => {
    if (catalog === null || !searched[i]) return null;
    // Every band after this one keeps at least one photo.
    const later = bands.length - 1 - i + searched.slice(0, i).filter((s) => !s).length;
    const most = Math.min(SMALL_BAND, pool.length - later);
    // A band whose fair share is more than the catalog holds is left to the shares.
    return most < 1 || fair[i].least > most
      ? null
      : catalog().pick(
          pool,
          usableRoom(band, spacing),
          shares[i],
          most,
          random,
          fairly ? { ...fair[i], cellArea: pageArea / order.length } : undefined,
        );
  });
  const rest = bands.map((_, i) => (picks[i] === null ? shares[i] : 0));
  const restShares = apportionSlots(pool.length, rest);
  const regions: Region[] = [];
  let next = 0;
  bands.forEach(({ name, band }, i) => {
    const room = usableRoom(band, spacing);
    const pick = picks[i];
    if (pick !== null) {
      regions.push({ band: name, room, tree: pick.tree });
      return;
    }
    const items = pool.slice(next, next + restShares[i]);
    next += restShares[i];
    if (items.length === 0) return;
    const tree = buildPhotoTree(items, aspects, targets, room.w, room.h, room.spacing, random);
    regions.push({ band: name, room, tree });
  });
  return regions;
}

/**
 * How far each photo's cell may stray from its shape while the smart framing
 * still keeps every padded face in view without a blank band: no narrower
 * than the faces' width, no flatter than their height. Photos without faces
 * have no bound of their own.
 */
export function stretchBounds(photo: FramedPhoto): { low: number; high: number } {
  const union = faceUnion(photo.faces);
  if (union === null || !(union.w > 0) || !(union.h > 0)) return { low: 1e-6, high: 1e6 };
  return { low: Math.min(1, union.w), high: Math.max(1, 1 / union.h) };
}

/** Fits every region's tree to it and lays the plan's panels out, leaves in slot order. */
function fitAndPlace(
  regions: readonly Region[],
  input: ArrangeInput,
  bounds: readonly { low: number; high: number }[],
): { panels: LayoutPanel[]; leaves: PlacedLeaf[] } {
  const panels: LayoutPanel[] = [];
  const leaves: FitLeaf[] = [];
  for (const { band, room, tree } of regions) {
    fitToRegion(tree, room.w, room.h, room.spacing, (leaf) => bounds[leaf.photo]);
    panels.push({ band, tree: toLayoutNode(tree, room.w, room.h, room.spacing, leaves.length) });
    leaves.push(...leavesOf(tree));
  }
  const plan: LayoutPlan =
    input.centerpiece === null
      ? { panels, centerpiece: null, centerpieceSlot: -1, slotCount: leaves.length }
      : {
          panels,
          centerpiece: { aspect: input.centerpiece.aspect },
          centerpieceSlot: leaves.length,
          slotCount: leaves.length + 1,
        };
  const cells = planRects(plan, input.inner, input.spacing, input.centerScale);
  return { panels, leaves: leaves.map((leaf, slot) => ({ leaf, cell: cells[slot] })) };
}

/**
 * The region to fit a tree to: the real one, or, on a page without room (no
 * area, or gaps that leave none), a unit square without gaps, so that the
 * plan is still well formed.
 */
function usableRoom(rect: Rect, spacing: number): Room {
  const usable = rect.w > 0 && rect.h > 0 && Number.isFinite(rect.w + rect.h + spacing);
  return usable ? { w: rect.w, h: rect.h, spacing } : { w: 1, h: 1, spacing: 0 };
}

/** The fewest and the most photos a band may take. */
interface CountRange {
  least: number;
  most: number;
}

/**
 * For each band of `areas` among `count` photos, the counts that keep its cells' mean area
 * within `FAIR_BAND` of the page's mean: a band of few photos beside a full one would otherwise
 * give its photos cells many times the size of the others'.
 */
function fairCounts(areas: readonly number[], count: number): CountRange[] {
  const total = areas.reduce((sum, area) => sum + area, 0);
  return areas.map((area) => {
    const even = total > 0 ? (count * area) / total : 1;
    // A band of one or two photos' share takes whatever count fills its shape.
    if (even < FEWEST_FAIR) return { least: 1, most: Infinity };
    const least = Math.max(1, Math.ceil(even / FAIR_BAND - 1e-9));
    return { least, most: Math.max(least, Math.floor(even * FAIR_BAND + 1e-9)) };
  });
}

/**
 * The bands' shares with a few photos moved from one band to another, each band's count kept
 * within its fair range where it started there; none left empty.
 */
function variedShares(
  shares: readonly number[],
  fair: readonly CountRange[],
  random: Random,
): number[] {
  const varied = [...shares];
  if (varied.length < 2) return varied;
  const moves = Math.floor(random() * (MOST_SHARE_MOVES + 1));
  for (let move = 0; move < moves; move++) {
    const from = Math.floor(random() * varied.length);
    const to = Math.floor(random() * varied.length);
    if (from !== to && varied[from] > Math.max(1, fair[from].least) && varied[to] < fair[to].most) {
      varied[from]--;
      varied[to]++;
    }
  }
  return varied;
}

/** Photo indices by key, equal keys in input order. */
function keyOrder(photos: readonly ArrangePhoto[], key: (photo: ArrangePhoto) => number): number[] {
  const keys = photos.map(key);
  return photos.map((_, i) => i).sort((p, q) => keys[p] - keys[q]);
}
