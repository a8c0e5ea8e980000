// @vitest-environment jsdom
import { createApp } from 'vue';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { banner, dismissBanner } from '../../document/banner';
import { reportUncaughtErrorsInBanner } from './uncaught-errors';

describe('reportUncaughtErrorsInBanner', () => {
  let undo: () => void;
  beforeEach(() => {
    dismissBanner();
    undo = reportUncaughtErrorsInBanner(createApp({}));
  });
  afterEach(() => undo());

  it.each([
    [
      'a thrown error',
      new Error('The index is not in the allowed range.'),
      ['The index is not in the allowed range.'],
    ],
    ['an error event’s text', 'Script error.', ['Script error.']],
  ])('%s', (_, error, shown) => {
    window.__tavoluxUncaught?.(error);
    expect(banner.messages).toEqual(shown);
  });
});
