// What the user's pointer, wheel, keys and drops do on the stage, in page pixels. The stage view
// turns DOM events into these calls; everything here works on plain state so it can be tested
// without a canvas.
import type { Cell, Point } from '../../../arrange';
import { requestArrangement } from '../../document/arrange-requests';
import { doc, ui } from '../../document/store';
import {
  PHOTO_ZOOM_STEP,
  CROP_NUDGE,
  centreSlot,
  cellAt,
  moveSelection,
  panPhoto,
  photoInSlot,
  removePhoto,
  resetCrop,
  swapSlots,
  zoomPhoto,
} from '../../document/photo-operations';
import { toggleLock } from '../../document/locks';
import { rotatePhoto } from '../../document/rotate-operations';
import { zoomViewBy, type ViewZoom } from './view-zoom';

/** Factor of one wheel notch with Ctrl or Cmd held. */
export const VIEW_ZOOM_WHEEL_STEP = 1.15;

/** The cell menu stays this far inside the window's right and bottom edges, CSS px. */
export const MENU_ROOM = { width: 210, height: 330 } as const;

export type GestureMode = 'pan' | 'move';

interface PanSnapshot {
  manual: boolean;
  focusX: number;
  focusY: number;
  zoom: number;
}

export interface CellMenu {
  x: number;
  y: number;
  slot: number;
}

export interface StageInteraction {
  /** Slot where the pointer gesture began. */
  source: number | null;
  mode: GestureMode;
  /** Cell under the pointer during a move or a drag from the tray. */
  target: number | null;
  /** The pointer during a move, for the floating preview. */
  pointer: Point | null;
  last: Point | null;
  snapshot: PanSnapshot | null;
  trayDragOver: boolean;
  menu: CellMenu | null;
}

export function createStageInteraction(): StageInteraction {
  return {
    source: null,
    mode: 'pan',
    target: null,
    pointer: null,
    last: null,
    snapshot: null,
    trayDragOver: false,
    menu: null,
  };
}

function endGesture(state: StageInteraction): void {
  state.source = null;
  state.mode = 'pan';
  state.target = null;
  state.pointer = null;
  state.last = null;
  state.snapshot = null;
}

/**
 * Pointer pressed at a page point. Returns true when a gesture started: the view then takes the
 * keyboard focus and captures the pointer.
 */
export function pointerDown(
  state: StageInteraction,
  point: Point,
  primary: boolean,
  cells: Cell[],
): boolean {
  state.menu = null;
  if (!primary) return false;
  const slot = cellAt(point, cells);
  if (slot === null) return false;
  ui.selectedSlot = slot;
  endGesture(state);
  state.source = slot;
  state.last = point;
  const photo = photoInSlot(slot);
  if (photo) {
    const { manual, focusX, focusY, zoom } = photo;
    state.snapshot = { manual, focusX, focusY, zoom };
  }
  return true;
}

/** Pans while over the source; reaching another cell undoes the pan and carries the photo. */
export function pointerMove(state: StageInteraction, point: Point, cells: Cell[]): void {
  if (state.source === null) return;
  const over = cellAt(point, cells);
  if (state.mode === 'move') {
    state.target = over;
    state.pointer = point;
  } else if (over !== null && over !== state.source) {
    const photo = photoInSlot(state.source);
    if (photo && state.snapshot) Object.assign(photo, state.snapshot);
    state.mode = 'move';
    state.target = over;
    state.pointer = point;
  } else if (state.last) {
    panPhoto(state.source, point.x - state.last.x, point.y - state.last.y, cells);
  }
  state.last = point;
}

/** Ends the gesture; a move released over another cell swaps the two, never the centre. */
export function pointerUp(state: StageInteraction): void {
  if (state.source === null) return;
  const { mode, source, target } = state;
  const centre = centreSlot();
  if (
    mode === 'move' &&
    target !== null &&
    target !== source &&
    source !== centre &&
    target !== centre
  )
    swapSlots(source, target);
  endGesture(state);
}

/** Double-click: back to the automatic framing. */
export function resetCropAt(point: Point, cells: Cell[]): void {
  const slot = cellAt(point, cells);
  if (slot !== null) resetCrop(slot);
}

export interface WheelInput {
  point: Point;
  deltaY: number;
  /** Ctrl or Cmd held. */
  zoomView: boolean;
}

/**
 * The wheel zooms the view (with Ctrl or Cmd) or the photo under the pointer. Returns true when
 * the view must not scroll: everywhere but over gaps, margins and outside the page.
 */
export function wheel(
  state: StageInteraction,
  input: WheelInput,
  view: ViewZoom,
  cells: Cell[],
): boolean {
  state.menu = null;
  const up = input.deltaY < 0;
  if (input.zoomView) {
    zoomViewBy(view, up ? VIEW_ZOOM_WHEEL_STEP : 1 / VIEW_ZOOM_WHEEL_STEP);
    return true;
  }
  const slot = cellAt(input.point, cells);
  if (slot === null) return false;
  const photo = photoInSlot(slot);
  if (photo) zoomPhoto(photo, up ? PHOTO_ZOOM_STEP : 1 / PHOTO_ZOOM_STEP);
  return true;
}

export interface KeyInput {
  key: string;
  shift: boolean;
  /** Ctrl or Cmd held: such keys belong to the application. */
  command: boolean;
}

const ARROWS: Record<string, [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, -1],
  ArrowDown: [0, 1],
};

/** A key pressed while the stage has the focus. Returns true when its default must not run. */
export function stageKey(state: StageInteraction, input: KeyInput, cells: Cell[]): boolean {
  if (input.command) return false;
  const arrow = ARROWS[input.key];
  if (arrow) {
    const [dx, dy] = arrow;
    const slot = ui.selectedSlot;
    const cell = slot === null ? null : cells[slot];
    if (!input.shift) moveSelection(dx, dy, cells);
    else if (slot !== null && cell)
      panPhoto(slot, dx * CROP_NUDGE * cell.w, dy * CROP_NUDGE * cell.h, cells);
    return true;
  }
  if (input.key === 'Escape') {
    ui.selectedSlot = null;
    state.menu = null;
    return false;
  }
  const slot = ui.selectedSlot;
  if (slot === null) return false;
  const photo = photoInSlot(slot);
  switch (input.key) {
    case 'Delete':
    case 'Backspace':
      if (photo) removePhoto(photo.id);
      ui.selectedSlot = null;
      return true;
    case 'l':
    case 'L':
    case 'Enter':
      toggleLock(slot);
      return true;
    case '+':
    case '=':
      if (photo) zoomPhoto(photo, PHOTO_ZOOM_STEP);
      return true;
    case '-':
      if (photo) zoomPhoto(photo, 1 / PHOTO_ZOOM_STEP);
      return true;
    case 'r':
    case 'R':
      if (photo) void rotatePhoto(photo.id);
      return true;
    case 's':
    case 'S':
      requestArrangement();
      return true;
    default:
      return false;
  }
}

/** A tray card dragged over the canvas: the cell under it is the target. */
export function trayDragOver(state: StageInteraction, point: Point, cells: Cell[]): void {
  state.trayDragOver = true;
  state.target = cellAt(point, cells);
}

export function trayDragLeave(state: StageInteraction): void {
  state.trayDragOver = false;
  state.target = null;
}

/** A tray card dropped on a cell: its photo swaps places with the cell's. */
export function trayDrop(state: StageInteraction, id: string, point: Point, cells: Cell[]): void {
  trayDragLeave(state);
  const slot = cellAt(point, cells);
  const centre = centreSlot();
  if (!id || slot === null || slot === centre) return;
  const from = doc.layout.assignment.indexOf(id);
  if (from >= 0 && from !== centre) swapSlots(from, slot);
}

export interface MenuPlacement {
  /** Pointer, CSS px from the window's top-left corner. */
  clientX: number;
  clientY: number;
  windowWidth: number;
  windowHeight: number;
}

/**
 * Right click: on a cell, selects it and opens its menu at the pointer, kept inside the window;
 * elsewhere, closes the menu. Returns true when the menu opened (the view takes the focus).
 */
export function openCellMenu(
  state: StageInteraction,
  point: Point,
  placement: MenuPlacement,
  cells: Cell[],
): boolean {
  const slot = cellAt(point, cells);
  if (slot === null) {
    state.menu = null;
    return false;
  }
  ui.selectedSlot = slot;
  state.menu = {
    x: Math.min(placement.clientX, placement.windowWidth - MENU_ROOM.width),
    y: Math.min(placement.clientY, placement.windowHeight - MENU_ROOM.height),
    slot,
  };
  return true;
}

export function closeCellMenu(state: StageInteraction): void {
  state.menu = null;
}
