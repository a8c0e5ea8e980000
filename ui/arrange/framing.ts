import type { FaceBox, FramedPhoto, Framing, Point, Rect } from './types';

/** Padding kept around a face: hair above matters more than the chin below. */
const PAD_SIDE = 0.22;
const PAD_ABOVE = 0.55;
const PAD_BELOW = 0.25;

/** Largest manual zoom, relative to the cover scale. */
export const MAX_ZOOM = 4;

/** The face box grown by its padding, clipped to the photo (fractions). */
export function padFace(face: FaceBox): Rect {
  const x0 = Math.max(0, face.x - PAD_SIDE * face.w);
  const y0 = Math.max(0, face.y - PAD_ABOVE * face.h);
  const x1 = Math.min(1, face.x + face.w * (1 + PAD_SIDE));
  const y1 = Math.min(1, face.y + face.h * (1 + PAD_BELOW));
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

/** The box around all padded faces, or null without faces. */
export function faceUnion(faces: readonly FaceBox[]): Rect | null {
  if (faces.length === 0) return null;
  let left = 1;
  let top = 1;
  let right = 0;
  let bottom = 0;
  for (const face of faces) {
    const p = padFace(face);
    left = Math.min(left, p.x);
    top = Math.min(top, p.y);
    right = Math.max(right, p.x + p.w);
    bottom = Math.max(bottom, p.y + p.h);
  }
  return { x: left, y: top, w: right - left, h: bottom - top };
}

/**
 * Draws the photo at `scale`. Along an axis where it covers the cell the focus
 * goes as near the centre as the edges allow; where it is smaller it is centred.
 */
export function placeImage(
  width: number,
  height: number,
  cell: Rect,
  scale: number,
  fx: number,
  fy: number,
): Framing {
  const dw = width * scale;
  const dh = height * scale;
  return {
    dx: placeAlong(cell.x, cell.w, dw, fx),
    dy: placeAlong(cell.y, cell.h, dh, fy),
    dw,
    dh,
  };
}

function placeAlong(start: number, length: number, drawn: number, focus: number): number {
  if (drawn >= length) {
    const centred = start + length / 2 - focus * drawn;
    return Math.min(Math.max(centred, start + length - drawn), start);
  }
  return start + (length - drawn) / 2;
}

function coverScale(photo: FramedPhoto, cell: Rect): number {
  return Math.max(cell.w / photo.width, cell.h / photo.height);
}

function containScale(photo: FramedPhoto, cell: Rect): number {
  return Math.min(cell.w / photo.width, cell.h / photo.height);
}

/** Framing by fit mode: "contain", "smart" (fill, but keep padded faces in view) or cover. */
export function frameForFit(photo: FramedPhoto, cell: Rect, mode: string | undefined): Framing {
  const { width, height } = photo;
  if (mode === 'contain')
    return placeImage(width, height, cell, containScale(photo, cell), 0.5, 0.5);
  const faces = mode === 'smart' ? prepareFaces(photo) : null;
  if (faces !== null) {
    return placeImage(
      width,
      height,
      cell,
      smartScale(photo, faces, cell),
      faces.centreX,
      faces.centreY,
    );
  }
  return placeImage(width, height, cell, coverScale(photo, cell), photo.focusX, photo.focusY);
}

/**
 * A photo's padded faces and their union, worked out once so that scoring a
 * photo against many cells repeats only the per-cell arithmetic.
 */
export interface PreparedFaces {
  /** x, y, w, h of each padded face, in photo fractions. */
  padded: Float64Array;
  /** Sum of the padded faces' areas, added in face order. */
  totalWeight: number;
  /** The union's size in photo pixels. */
  spanW: number;
  spanH: number;
  /** The union's centre, in photo fractions. */
  centreX: number;
  centreY: number;
}

/** Null for a photo without faces. */
export function prepareFaces(photo: FramedPhoto): PreparedFaces | null {
  const union = faceUnion(photo.faces);
  if (union === null) return null;
  const padded = new Float64Array(photo.faces.length * 4);
  let totalWeight = 0;
  photo.faces.forEach((face, i) => {
    const p = padFace(face);
    padded.set([p.x, p.y, p.w, p.h], i * 4);
    totalWeight += p.w * p.h;
  });
  return {
    padded,
    totalWeight,
    spanW: photo.width * union.w,
    spanH: photo.height * union.h,
    centreX: union.x + union.w / 2,
    centreY: union.y + union.h / 2,
  };
}

/** Cover scale, reduced where needed so that the padded face union fits the cell. */
function smartScale(photo: FramedPhoto, faces: PreparedFaces, cell: Rect): number {
  const faceFit = Math.min(cell.w / faces.spanW, cell.h / faces.spanH);
  return Math.min(coverScale(photo, cell), faceFit);
}

/** The one framing rule of the stage and the export. */
export function framePhoto(photo: FramedPhoto, cell: Rect, projectFit: string): Framing {
  if (photo.manual === true) {
    const cover = coverScale(photo, cell);
    const scale = Math.min(
      Math.max(cover * (photo.zoom ?? 1), containScale(photo, cell)),
      MAX_ZOOM * cover,
    );
    return placeImage(photo.width, photo.height, cell, scale, photo.focusX, photo.focusY);
  }
  return frameForFit(photo, cell, photo.fit ?? projectFit);
}

/** The point the automatic framing centres on, where a pan or zoom by hand starts. */
export function focusForFit(photo: FramedPhoto, projectFit: string): Point {
  const mode = photo.fit ?? projectFit;
  const union = mode === 'smart' ? faceUnion(photo.faces) : null;
  if (union !== null) return { x: union.x + union.w / 2, y: union.y + union.h / 2 };
  if (mode === 'cover') return { x: photo.focusX, y: photo.focusY };
  return { x: 0.5, y: 0.5 };
}

/** Share of padded face area, weighted by face size, that the smart framing keeps inside the cell. */
export function faceCoverage(photo: FramedPhoto, cell: Rect): number {
  const faces = prepareFaces(photo);
  return faces === null ? 1 : preparedCoverage(photo, faces, cell);
}

/** faceCoverage for a photo with faces, without allocating. */
export function preparedCoverage(photo: FramedPhoto, faces: PreparedFaces, cell: Rect): number {
  const scale = smartScale(photo, faces, cell);
  const dw = photo.width * scale;
  const dh = photo.height * scale;
  const dx = placeAlong(cell.x, cell.w, dw, faces.centreX);
  const dy = placeAlong(cell.y, cell.h, dh, faces.centreY);
  const cellRight = cell.x + cell.w;
  const cellBottom = cell.y + cell.h;
  const padded = faces.padded;
  let kept = 0;
  for (let k = 0; k < padded.length; k += 4) {
    const px = padded[k];
    const py = padded[k + 1];
    const pw = padded[k + 2];
    const ph = padded[k + 3];
    const left = dx + px * dw;
    const top = dy + py * dh;
    const right = dx + (px + pw) * dw;
    const bottom = dy + (py + ph) * dh;
    const visibleW = Math.max(0, Math.min(cellRight, right) - Math.max(cell.x, left));
    const visibleH = Math.max(0, Math.min(cellBottom, bottom) - Math.max(cell.y, top));
    const area = pw * dw * (ph * dh);
    if (area !== 0) kept += pw * ph * ((visibleW * visibleH) / area);
  }
  return faces.totalWeight === 0 ? 1 : kept / faces.totalWeight;
}

/** |ln(photo aspect / cell aspect)|: 0 for equal shapes, symmetric in a shape and its transpose. */
export function aspectPenalty(photo: FramedPhoto, cell: Rect): number {
  return Math.abs(Math.log(photo.width / photo.height / (cell.w / cell.h)));
}
