// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { isTypingTarget, windowKeyAction, type WindowState } from './window-keys';

vi.mock('../../../platform', () => ({}));

const press = (key: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean } = {}) => ({
  key,
  ctrlKey: mods.ctrl ?? false,
  metaKey: mods.meta ?? false,
  shiftKey: mods.shift ?? false,
});
const calm: WindowState = { previewOpen: false, helpOpen: false, typing: false };

describe('window-wide keys', () => {
  it.each<[string, ReturnType<typeof press>, Partial<WindowState>, string | null]>([
    [
      'Escape closes the preview first',
      press('Escape'),
      { previewOpen: true, helpOpen: true },
      'close-preview',
    ],
    ['then Escape closes the help', press('Escape'), { helpOpen: true }, 'close-help'],
    ['Escape with nothing open', press('Escape'), {}, null],
    ['F1 opens the help, even while typing', press('F1'), { typing: true }, 'open-help'],
    ['Ctrl+Z undoes', press('z', { ctrl: true }), {}, 'undo'],
    ['Command+Z undoes', press('z', { meta: true }), {}, 'undo'],
    ['Ctrl+Shift+Z redoes', press('Z', { ctrl: true, shift: true }), {}, 'redo'],
    ['Ctrl+Y redoes', press('y', { ctrl: true }), {}, 'redo'],
    [
      'Ctrl+Z in a text field is the field’s own',
      press('z', { ctrl: true }),
      { typing: true },
      null,
    ],
    [
      'Ctrl+Y in a text field is the field’s own',
      press('y', { ctrl: true }),
      { typing: true },
      null,
    ],
    ['Z alone does nothing here', press('z'), {}, null],
    ['Ctrl+S saves, even while typing', press('s', { ctrl: true }), { typing: true }, 'save'],
    ['Ctrl+Shift+S saves as', press('S', { ctrl: true, shift: true }), {}, 'save-as'],
    ['Ctrl+O opens, even while typing', press('o', { ctrl: true }), { typing: true }, 'open'],
    ['other Ctrl keys are left alone', press('a', { ctrl: true }), {}, null],
  ])('%s', (_, key, state, action) => {
    expect(windowKeyAction(key, { ...calm, ...state })).toBe(action);
  });

  it.each<[string, () => HTMLElement, boolean]>([
    ['a text input', () => Object.assign(document.createElement('input'), { type: 'text' }), true],
    [
      'a number input',
      () => Object.assign(document.createElement('input'), { type: 'number' }),
      true,
    ],
    ['a text area', () => document.createElement('textarea'), true],
    [
      'a checkbox',
      () => Object.assign(document.createElement('input'), { type: 'checkbox' }),
      false,
    ],
    ['a slider', () => Object.assign(document.createElement('input'), { type: 'range' }), false],
    ['a button', () => document.createElement('button'), false],
  ])('%s has its own text undo: %s', (_, make, typing) => {
    expect(isTypingTarget(make())).toBe(typing);
  });
});
