// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ref } from 'vue';
import { doc, ui } from '../../document/store';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';
import { previewOverlay } from '../../services/export/preview-overlay';
import { useStageEvents } from './event-operations';
import { documentCells } from '../../document/photo-operations';

// The 1000 × 800 page drawn at half size with its top-left corner at (100, 50) on screen.
function setUp() {
  const canvas = document.createElement('canvas');
  canvas.getBoundingClientRect = () => new DOMRect(100, 50, 500, 400);
  const capture = vi.fn();
  canvas.setPointerCapture = capture;
  const drawing = ref({ cells: documentCells(), scale: 0.5 });
  const view = { zoom: 1, actualSize: false };
  return { capture, view, ...useStageEvents(ref(canvas), drawing, view) };
}

const mouse = <T extends object>(clientX: number, clientY: number, extra: T = {} as T) => ({
  clientX,
  clientY,
  button: 0,
  pointerId: 7,
  preventDefault: vi.fn(),
  ...extra,
});

beforeEach(() => {
  useDocument([testPhoto('a'), testPhoto('b')], GRID_2X2, ['a', 'b', null, null]);
  previewOverlay.open = false;
});

describe('stage events', () => {
  it('turns screen points into page points through the drawing’s scale', () => {
    const { capture, gesture, handlers } = setUp();
    // Screen (450, 100) is page (700, 100): inside slot 1.
    handlers.pointerdown(mouse(450, 100) as unknown as PointerEvent);
    expect(ui.selectedSlot).toBe(1);
    expect(gesture.source).toBe(1);
    expect(capture).toHaveBeenCalledWith(7);
    handlers.pointermove(mouse(440, 100) as unknown as PointerEvent);
    // 10 screen px are 20 page px of a photo drawn 600 px wide in its 500 px cell.
    expect(doc.photos[1].focusX).toBeCloseTo(0.5 + 20 / 600);
    handlers.pointerup();
    expect(gesture.source).toBeNull();
  });

  it('keeps the page from scrolling only where the wheel zooms something', () => {
    const { view, handlers } = setUp();
    const overPhoto = mouse(200, 100, { deltaY: -1, ctrlKey: false, metaKey: false });
    handlers.wheel(overPhoto as unknown as WheelEvent);
    expect(overPhoto.preventDefault).toHaveBeenCalled();
    expect(doc.photos[0].zoom).toBeCloseTo(1.12);
    const offPage = mouse(700, 100, { deltaY: -1, ctrlKey: false, metaKey: false });
    handlers.wheel(offPage as unknown as WheelEvent);
    expect(offPage.preventDefault).not.toHaveBeenCalled();
    const zoomView = mouse(700, 100, { deltaY: -1, ctrlKey: true, metaKey: false });
    handlers.wheel(zoomView as unknown as WheelEvent);
    expect(view.zoom).toBeCloseTo(1.15);
  });

  it('leaves keys to the preview while it is open', () => {
    const { handlers } = setUp();
    ui.selectedSlot = 0;
    const key = {
      key: 'ArrowRight',
      shiftKey: false,
      ctrlKey: false,
      metaKey: false,
      preventDefault: vi.fn(),
    };
    previewOverlay.open = true;
    handlers.keydown(key as unknown as KeyboardEvent);
    expect(ui.selectedSlot).toBe(0);
    previewOverlay.open = false;
    handlers.keydown(key as unknown as KeyboardEvent);
    expect(ui.selectedSlot).toBe(1);
    expect(key.preventDefault).toHaveBeenCalledTimes(1);
  });

  it('accepts only tray cards and drops them on the cell under the pointer', () => {
    const { gesture, handlers } = setUp();
    const data = (types: string[], id = '') => ({
      types,
      dropEffect: 'none',
      getData: () => id,
    });
    const files = mouse(200, 100, { dataTransfer: data(['Files']) });
    handlers.dragover(files as unknown as DragEvent);
    expect(files.preventDefault).not.toHaveBeenCalled();
    const card = mouse(200, 300, { dataTransfer: data(['text/photo-id'], 'b') });
    handlers.dragover(card as unknown as DragEvent);
    expect(card.dataTransfer.dropEffect).toBe('move');
    expect(gesture).toMatchObject({ trayDragOver: true, target: 2 });
    handlers.drop(card as unknown as DragEvent);
    expect(doc.layout.assignment).toEqual(['a', null, 'b', null]);
    expect(gesture).toMatchObject({ trayDragOver: false, target: null });
  });
});
