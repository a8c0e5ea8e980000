// Turning a photo a quarter turn clockwise on the page. The thumbnail is turned here; the backend
// turns the full-resolution file by the stored rotation when it renders.
import { toRaw } from 'vue';
import { refitForTurn, type FaceBox } from '../../arrange';
import { currentPlanGeometry } from './photo-shape-keeping';
import { requestArrangement } from './arrange-requests';
import { doc } from './store';
import type { DocPhoto, Rotation } from './types';
import { photoById } from './photo-operations';

/** Turns a thumbnail data URL a quarter turn clockwise; null when it cannot be decoded. */
export type ThumbnailTurner = (thumb: string) => Promise<string | null>;

const turning = new Set<string>();

/** A face box of the photo after a clockwise quarter turn. */
export function turnFace(face: FaceBox): FaceBox {
  return { x: 1 - (face.y + face.h), y: face.x, w: face.h, h: face.w };
}

/** The photo's size, rotation, faces and focus after a clockwise quarter turn. */
export function turnPhotoFrame(photo: DocPhoto): void {
  photo.rotation = (((photo.rotation ?? 0) + 90) % 360) as Rotation;
  const width = photo.width;
  photo.width = photo.height;
  photo.height = width;
  photo.faces = photo.faces.map(turnFace);
  const focusX = photo.focusX;
  photo.focusX = 1 - photo.focusY;
  photo.focusY = focusX;
}

function decodeImage(source: string): Promise<HTMLImageElement | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = source;
  });
}

/** Draws the thumbnail turned clockwise and encodes it as JPEG again. */
export const turnThumbnail: ThumbnailTurner = async (thumb) => {
  const image = await decodeImage(thumb);
  if (image === null || image.naturalWidth === 0) return null;
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalHeight;
  canvas.height = image.naturalWidth;
  const context = canvas.getContext('2d');
  if (context === null) return null;
  context.translate(canvas.width, 0);
  context.rotate(Math.PI / 2);
  context.drawImage(image, 0, 0);
  return canvas.toDataURL('image/jpeg', 0.9);
};

/**
 * Fits the part of the "Match photos" plan around a turned photo to its new shape; every photo
 * keeps its cell's place. Only where locked cells leave no room for the new shape is the turn
 * left to a new arrangement, which keeps them.
 */
function refitTurnedPhoto(id: string): void {
  const { plan, assignment, lockedIds } = toRaw(doc.layout);
  const refitted =
    plan === null
      ? null
      : refitForTurn(plan, assignment, toRaw(doc.photos), currentPlanGeometry(), id, lockedIds);
  if (refitted === null) requestArrangement();
  else doc.layout.plan = refitted;
}

/**
 * Turns a photo a quarter turn clockwise. A second request for the same photo while one runs is
 * ignored, and nothing changes when the thumbnail cannot be decoded or changed meanwhile.
 */
export async function rotatePhoto(
  id: string,
  turn: ThumbnailTurner = turnThumbnail,
): Promise<void> {
  const photo = photoById(id);
  if (!photo || turning.has(id)) return;
  turning.add(id);
  try {
    const thumb = photo.thumb;
    const turned = await turn(thumb);
    if (turned === null) return;
    const current = photoById(id);
    if (!current || current.thumb !== thumb) return;
    turnPhotoFrame(current);
    current.thumb = turned;
    // A turned centre changes the bands around it; with cells shaped like their photos, the part
    // of the plan around a turned photo is fitted again, or, where locks leave none, re-arranged.
    const isCentre = doc.centerpiece?.kind === 'photo' && doc.centerpiece.id === id;
    if (isCentre) requestArrangement();
    else if (doc.layout.cellShapes === 'photo') refitTurnedPhoto(id);
  } catch {
    // A thumbnail that cannot be turned leaves the photo as it was.
  } finally {
    turning.delete(id);
  }
}
