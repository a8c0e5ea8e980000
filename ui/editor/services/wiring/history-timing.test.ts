// The history and the unsaved flag as the user meets them: driven by the document's quiet waits.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick } from 'vue';
import { defaultDocument } from '../../document/defaults';
import { doc, replaceDocument, ui } from '../../document/store';
import { historyState, redo, resetHistory, undo } from '../history';
import { markSaved } from '../project/saved-state';
import { wireDocumentEffects } from './document-effects';

vi.mock('../../../platform', () => ({ invoke: vi.fn(() => Promise.resolve(null)) }));

const cleanups: (() => void)[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  replaceDocument(defaultDocument());
  markSaved();
  resetHistory();
  cleanups.push(wireDocumentEffects());
});

afterEach(() => {
  cleanups.splice(0).forEach((cleanup) => cleanup());
  vi.useRealTimers();
});

async function wait(ms: number): Promise<void> {
  await nextTick();
  await vi.advanceTimersByTimeAsync(ms);
}

describe('undo and redo in time', () => {
  it('a slider dragged for two seconds is one step', async () => {
    for (let step = 0; step < 40; step++) {
      doc.style.spacingMm = step / 2;
      await wait(50);
    }
    await wait(500);
    undo();
    expect(doc.style.spacingMm).toBe(3);
    expect(historyState.canUndo).toBe(false);
  });

  it('an undo before the change was recorded goes back from the last recorded state', async () => {
    doc.style.marginMm = 10;
    await wait(600);
    doc.style.marginMm = 20;
    await wait(100);
    undo();
    expect(doc.style.marginMm).toBe(5);
    await wait(600);
    // The restored state was not recorded again: redo leads to 10, the unrecorded 20 is gone.
    redo();
    expect(doc.style.marginMm).toBe(10);
    expect(historyState.canRedo).toBe(false);
  });

  it('the unsaved flag follows the content, not the history', async () => {
    doc.page.dpi = 150;
    await wait(149);
    expect(ui.unsaved).toBe(false);
    await wait(1);
    expect(ui.unsaved).toBe(true);
    await wait(500);
    undo();
    expect(ui.unsaved).toBe(true);
    await wait(150);
    expect(ui.unsaved).toBe(false);
    redo();
    await wait(150);
    expect(ui.unsaved).toBe(true);
  });
});
