// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const openUrl = vi.hoisted(() => vi.fn<(url: string) => Promise<void>>(async () => undefined));
vi.mock('./bridge', () => ({ openUrl }));
const { openLinksInBrowser } = await import('./link-opener');

let stop: () => void;
beforeEach(() => {
  stop = openLinksInBrowser(window);
});
afterEach(() => {
  stop();
  document.body.innerHTML = '';
  openUrl.mockClear();
});

/** Clicks the first element matching `selector` in `html`; returns whether the page kept it. */
function click(html: string, selector: string, init: MouseEventInit = {}): boolean {
  document.body.innerHTML = html;
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init });
  document.querySelector(selector)?.dispatchEvent(event);
  return !event.defaultPrevented;
}

describe('links meant for a browser', () => {
  it.each<[string, string, string, MouseEventInit, string | null]>([
    [
      'a new-window web link',
      '<a target="_blank" href="https://example.org/a">x</a>',
      'a',
      {},
      'https://example.org/a',
    ],
    [
      'a click inside the link',
      '<a target="_blank" href="mailto:a@b.c"><b>x</b></a>',
      'b',
      {},
      'mailto:a@b.c',
    ],
    [
      'a Ctrl-click on a plain link',
      '<a href="tel:+4412">x</a>',
      'a',
      { ctrlKey: true },
      'tel:+4412',
    ],
    [
      'a Shift-click on a plain link',
      '<a href="http://e.org">x</a>',
      'a',
      { shiftKey: true },
      'http://e.org/',
    ],
    [
      'an SVG link',
      '<svg><a target="_blank" href="https://e.org/svg"><rect width="5" height="5"/></a></svg>',
      'rect',
      {},
      'https://e.org/svg',
    ],
    ['a plain click on a plain link', '<a href="https://e.org">x</a>', 'a', {}, null],
    ['a file address', '<a target="_blank" href="file:///etc/passwd">x</a>', 'a', {}, null],
    ['a script address', '<a target="_blank" href="javascript:alert(1)">x</a>', 'a', {}, null],
    ['a middle click', '<a target="_blank" href="https://e.org">x</a>', 'a', { button: 1 }, null],
    ['an Alt-click', '<a target="_blank" href="https://e.org">x</a>', 'a', { altKey: true }, null],
    ['a click on no link', '<p>text</p>', 'p', {}, null],
  ])('%s', (_, html, selector, init, opened) => {
    const kept = click(html, selector, init);
    expect(openUrl.mock.calls.map(([url]) => url)).toEqual(opened ? [opened] : []);
    expect(kept).toBe(opened === null);
  });

  it('leaves a click alone that the page has already handled', () => {
    document.body.innerHTML = '<a target="_blank" href="https://e.org">x</a>';
    const link = document.querySelector('a') as HTMLAnchorElement;
    link.addEventListener('click', (event) => event.preventDefault());
    link.click();
    expect(openUrl).not.toHaveBeenCalled();
  });
});
