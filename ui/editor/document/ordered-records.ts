// Fresh copies of the document's records with their keys in the order project files list them,
// whatever order the live objects grew their keys in. Saving, the unsaved comparison and the undo
// history all go through here, so equal content always gives equal text.
import type { LayoutNode, LayoutPanel, LayoutPlan } from '../../arrange';
import type {
  BoxText,
  Centerpiece,
  CollageDocument,
  ColourSortSettings,
  DocPhoto,
  LayoutState,
  PageSettings,
  StyleSettings,
} from './types';

/** A photo without its thumbnail: the form the change comparisons use. */
export type PhotoWithoutThumb = Omit<DocPhoto, 'thumb'>;

export function orderedPhoto(photo: DocPhoto): DocPhoto {
  return orderedPhotoWithout(photo, photo.thumb) as DocPhoto;
}

export function orderedPhotoWithoutThumb(photo: DocPhoto): PhotoWithoutThumb {
  return orderedPhotoWithout(photo, undefined);
}

function orderedPhotoWithout(photo: DocPhoto, thumb: string | undefined): PhotoWithoutThumb {
  const ordered: Record<string, unknown> = { path: photo.path, name: photo.name };
  ordered.width = photo.width;
  ordered.height = photo.height;
  if (thumb !== undefined) ordered.thumb = thumb;
  ordered.faces = photo.faces.map(({ x, y, w, h }) => ({ x, y, w, h }));
  ordered.id = photo.id;
  ordered.focusX = photo.focusX;
  ordered.focusY = photo.focusY;
  ordered.zoom = photo.zoom;
  ordered.manual = photo.manual;
  if (photo.fit !== undefined) ordered.fit = photo.fit;
  if (photo.rotation !== undefined) ordered.rotation = photo.rotation;
  return ordered as unknown as PhotoWithoutThumb;
}

/** The print-shop fields only when set, so that pages without them are written as before. */
export function orderedPage(page: PageSettings): PageSettings {
  const { unit, width, height, dpi, exportQuality, bleedMm, cropMarks } = page;
  return {
    unit,
    width,
    height,
    dpi,
    exportQuality,
    ...(bleedMm === undefined ? {} : { bleedMm }),
    ...(cropMarks === undefined ? {} : { cropMarks }),
  };
}

export function orderedStyle(style: StyleSettings): StyleSettings {
  const { spacingMm, marginMm, background, fit, centerScale } = style;
  return { spacingMm, marginMm, background, fit, centerScale };
}

function orderedText(text: BoxText | null): BoxText | null {
  if (text === null) return null;
  const { content, size, color, font, bold, italic, align } = text;
  return { content, size, color, font, bold, italic, align };
}

export function orderedCenterpiece(centerpiece: Centerpiece | null): Centerpiece | null {
  if (centerpiece === null) return null;
  if (centerpiece.kind === 'photo') return { kind: 'photo', id: centerpiece.id };
  const { aspect, bg, radius, borderWidth, borderColor, padding, text } = centerpiece;
  return {
    kind: 'box',
    aspect,
    bg,
    radius,
    borderWidth,
    borderColor,
    padding,
    text: orderedText(text),
  };
}

function orderedNode(node: LayoutNode): LayoutNode {
  if (node.kind === 'leaf') return { kind: 'leaf', slot: node.slot };
  const { orient, ratio, a, b } = node;
  return { kind: 'split', orient, ratio, a: orderedNode(a), b: orderedNode(b) };
}

function orderedPanel(panel: LayoutPanel): LayoutPanel {
  return { tree: orderedNode(panel.tree), band: panel.band };
}

export function orderedPlan(plan: LayoutPlan | null): LayoutPlan | null {
  if (plan === null) return null;
  return {
    panels: plan.panels.map(orderedPanel),
    centerpiece: plan.centerpiece === null ? null : { aspect: plan.centerpiece.aspect },
    centerpieceSlot: plan.centerpieceSlot,
    slotCount: plan.slotCount,
  };
}

export function orderedLayout(layout: LayoutState): LayoutState {
  return {
    plan: orderedPlan(layout.plan),
    // Holes and undefined entries become null, as files write an empty slot.
    assignment: Array.from(layout.assignment, (id) => id ?? null),
    lockedIds: [...layout.lockedIds],
    cellShapes: layout.cellShapes,
  };
}

export function orderedColourSort(settings: ColourSortSettings): ColourSortSettings {
  const { enabled, axis, mode } = settings;
  return { enabled, axis, mode };
}

/** Every part of the document but the photos, ordered. */
export function orderedSettings(document: CollageDocument) {
  return {
    page: orderedPage(document.page),
    style: orderedStyle(document.style),
    centerpiece: orderedCenterpiece(document.centerpiece),
    layout: orderedLayout(document.layout),
    colourSort: orderedColourSort(document.colourSort),
  };
}
