// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultBox } from '../../document/defaults';
import type { PreviewResult } from './preview';
import { closePreview, openPreview, previewOverlay, previewSide } from './preview-overlay';
import { testPhoto, useDocument } from '../../document/test-document';

vi.mock('../../../platform', () => ({ invoke: vi.fn() }));

const revoked: string[] = [];
let made = 0;

/** A preview that arrives when the test says so, with a fresh URL each time. */
function deferredRender() {
  let deliver: (result: PreviewResult) => void = () => undefined;
  const render = vi.fn(
    () =>
      new Promise<PreviewResult>((resolve) => {
        deliver = resolve;
      }),
  );
  return {
    render,
    arrive: (warning: string | null = null) => deliver({ url: `blob:${++made}`, warning }),
  };
}

beforeEach(() => {
  closePreview();
  revoked.length = 0;
  URL.revokeObjectURL = vi.fn((url: string) => revoked.push(url));
  useDocument([testPhoto('a')], null, []);
});

describe('preview overlay', () => {
  it('shows the image and warning, and releases the URL once on closing', async () => {
    const { render, arrive } = deferredRender();
    const opened = openPreview(render);
    expect(previewOverlay).toMatchObject({ open: true, imageUrl: null, error: null });
    arrive('1 source photo is missing, so its cell is shown blank.');
    await opened;
    const url = previewOverlay.imageUrl;
    expect(previewOverlay.warning).toBe('1 source photo is missing, so its cell is shown blank.');
    closePreview();
    closePreview();
    expect(revoked).toEqual([url]);
    expect(previewOverlay).toMatchObject({ open: false, imageUrl: null, warning: null });
  });

  it('releases an image that arrives after closing, and shows nothing', async () => {
    const { render, arrive } = deferredRender();
    const opened = openPreview(render);
    closePreview();
    arrive();
    await opened;
    expect(previewOverlay.imageUrl).toBeNull();
    expect(revoked).toEqual([`blob:${made}`]);
  });

  it('releases a stale image when the overlay was closed and opened again meanwhile', async () => {
    const first = deferredRender();
    const second = deferredRender();
    const firstOpened = openPreview(first.render);
    closePreview();
    const secondOpened = openPreview(second.render);
    second.arrive();
    await secondOpened;
    const shown = previewOverlay.imageUrl;
    first.arrive();
    await firstOpened;
    expect(previewOverlay.imageUrl).toBe(shown);
    expect(revoked).toEqual([`blob:${made}`]);
    closePreview();
    expect(revoked).toEqual([`blob:${made}`, shown]);
  });

  it('shows an error', async () => {
    await openPreview(async () => ({ error: 'DPI is capped at 1200.' }));
    expect(previewOverlay).toMatchObject({
      open: true,
      error: 'DPI is capped at 1200.',
      imageUrl: null,
    });
  });

  it.each([
    { why: 'the page is empty', setup: () => useDocument([], null, []), opens: false },
    {
      why: 'only a box is there',
      setup: () => useDocument([], null, [], { centerpiece: defaultBox() }),
      opens: true,
    },
  ])('opens or not when $why', async ({ setup, opens }) => {
    setup();
    const render = vi.fn(async () => ({ error: 'x' }));
    await openPreview(render);
    expect(previewOverlay.open).toBe(opens);
    expect(render).toHaveBeenCalledTimes(opens ? 1 : 0);
  });

  it('does not open twice', async () => {
    const { render } = deferredRender();
    void openPreview(render);
    void openPreview(render);
    expect(render).toHaveBeenCalledTimes(1);
  });

  it('asks for the screen’s size in device pixels, at most 4096', () => {
    vi.spyOn(window.screen, 'width', 'get').mockReturnValue(1600);
    vi.spyOn(window.screen, 'height', 'get').mockReturnValue(1000);
    window.devicePixelRatio = 1.5;
    expect(previewSide()).toBe(2400);
    window.devicePixelRatio = 3;
    expect(previewSide()).toBe(4096);
    window.devicePixelRatio = 0;
    expect(previewSide()).toBe(1600);
  });
});
