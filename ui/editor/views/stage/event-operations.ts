// Binds the stage canvas's DOM events to the stage interaction: pointer positions become page
// points through the last drawing's scale, and the interaction's answers decide which defaults
// the browser may still run.
import { reactive, type Ref } from 'vue';
import type { Cell, Point } from '../../../arrange';
import { previewOverlay } from '../../services/export/preview-overlay';
import { PHOTO_ID_TYPE } from '../tray/tray-cards';
import {
  closeCellMenu,
  createStageInteraction,
  openCellMenu,
  pointerDown,
  pointerMove,
  pointerUp,
  resetCropAt,
  stageKey,
  trayDragLeave,
  trayDragOver,
  trayDrop,
  wheel,
  type StageInteraction,
} from './interaction-operations';
import type { ViewZoom } from './view-zoom';

export interface HitTesting {
  cells: Cell[];
  /** CSS px per page px. */
  scale: number;
}

/** Everything of the interaction the drawing shows, for the stage's redraw watcher. */
export function gestureDependencies(gesture: StageInteraction): unknown[] {
  return [
    gesture.source,
    gesture.mode,
    gesture.target,
    gesture.pointer?.x,
    gesture.pointer?.y,
    gesture.trayDragOver,
  ];
}

export function useStageEvents(
  canvas: Ref<HTMLCanvasElement | null>,
  drawing: Ref<HitTesting | null>,
  view: ViewZoom,
) {
  const gesture: StageInteraction = reactive(createStageInteraction());
  const cells = () => drawing.value?.cells ?? [];

  function pagePoint(event: { clientX: number; clientY: number }): Point | null {
    const element = canvas.value;
    const scale = drawing.value?.scale;
    if (!element || !scale) return null;
    const box = element.getBoundingClientRect();
    return { x: (event.clientX - box.left) / scale, y: (event.clientY - box.top) / scale };
  }

  function focusCanvas(): void {
    canvas.value?.focus({ preventScroll: true });
  }

  function carriesPhoto(event: DragEvent): boolean {
    return event.dataTransfer?.types.includes(PHOTO_ID_TYPE) ?? false;
  }

  const handlers = {
    pointerdown(event: PointerEvent) {
      const point = pagePoint(event);
      if (point === null) return closeCellMenu(gesture);
      if (!pointerDown(gesture, point, event.button === 0, cells())) return;
      focusCanvas();
      try {
        canvas.value?.setPointerCapture(event.pointerId);
      } catch {
        // A pointer that is no longer down (a cancelled touch, a synthetic event) is not captured.
      }
    },
    pointermove(event: PointerEvent) {
      if (gesture.source === null) return;
      const point = pagePoint(event);
      if (point) pointerMove(gesture, point, cells());
    },
    pointerup() {
      pointerUp(gesture);
    },
    pointercancel() {
      pointerUp(gesture);
    },
    dblclick(event: MouseEvent) {
      const point = pagePoint(event);
      if (point) resetCropAt(point, cells());
    },
    wheel(event: WheelEvent) {
      const point = pagePoint(event);
      if (point === null) return;
      const zoomView = event.ctrlKey || event.metaKey;
      if (wheel(gesture, { point, deltaY: event.deltaY, zoomView }, view, cells()))
        event.preventDefault();
    },
    keydown(event: KeyboardEvent) {
      // The full-window preview may open while the canvas keeps the focus; its keys are its own.
      if (previewOverlay.open) return;
      const input = {
        key: event.key,
        shift: event.shiftKey,
        command: event.ctrlKey || event.metaKey,
      };
      if (stageKey(gesture, input, cells())) event.preventDefault();
    },
    contextmenu(event: MouseEvent) {
      event.preventDefault();
      const point = pagePoint(event);
      if (point === null) return;
      const placement = {
        clientX: event.clientX,
        clientY: event.clientY,
        windowWidth: window.innerWidth,
        windowHeight: window.innerHeight,
      };
      if (openCellMenu(gesture, point, placement, cells())) focusCanvas();
    },
    dragover(event: DragEvent) {
      if (!carriesPhoto(event)) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
      const point = pagePoint(event);
      if (point) trayDragOver(gesture, point, cells());
    },
    dragleave() {
      trayDragLeave(gesture);
    },
    drop(event: DragEvent) {
      if (!carriesPhoto(event)) return;
      event.preventDefault();
      const id = event.dataTransfer?.getData(PHOTO_ID_TYPE) ?? '';
      const point = pagePoint(event);
      if (point) trayDrop(gesture, id, point, cells());
      else trayDragLeave(gesture);
    },
  };

  return { gesture, handlers };
}
