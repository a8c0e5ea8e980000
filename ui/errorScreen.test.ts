// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';

const html = readFileSync(join(import.meta.dirname, 'index.html'), 'utf8');
// The classic (non-module) inline script of the entry page: the error screen.
const inlineScript = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);

/** Runs the script the way the page does: as a classic script element. */
function install(): void {
  const script = document.createElement('script');
  script.textContent = inlineScript[0];
  document.head.append(script);
}

function rejection(reason: unknown): Event {
  const event = new Event('unhandledrejection');
  Object.defineProperty(event, 'reason', { value: reason });
  return event;
}

function screen(): HTMLPreElement {
  const blocks = document.body.querySelectorAll('pre');
  expect(blocks).toHaveLength(1);
  expect(document.body.children).toHaveLength(1);
  return blocks[0];
}

const withStack = (message: string, stack: string | undefined) => {
  const error = new Error(message);
  Object.defineProperty(error, 'stack', { value: stack });
  return error;
};

describe('start-up error screen', () => {
  beforeEach(() => {
    document.body.innerHTML = '<div id="app"><p>editor</p></div>';
  });

  it('is the only classic inline script and sits before the page script', () => {
    expect(inlineScript).toHaveLength(1);
    expect(html.indexOf('<script>')).toBeLessThan(html.indexOf('<script type="module"'));
  });

  it.each([
    [
      'an error whose stack names it',
      withStack('boom', 'Error: boom\n    at <anonymous> & more'),
      'Error: boom\n    at <anonymous> & more',
    ],
    [
      'an error whose stack leaves out the message, as WebKit writes it',
      withStack('boom <b>', 'load@tavolux://localhost/assets/index.js:1:20'),
      'Error: boom <b>\nload@tavolux://localhost/assets/index.js:1:20',
    ],
    ['an error without a stack', withStack('no <stack>', undefined), 'no <stack>'],
  ])('replaces the page with %s', (_, error, text) => {
    install();
    // Cancelled after the screen has seen it, so the test runner does not report it as uncaught.
    const event = new ErrorEvent('error', { error, message: 'Uncaught', cancelable: true });
    window.addEventListener('error', (e) => e.preventDefault(), { once: true });
    window.dispatchEvent(event);
    const pre = screen();
    expect(pre.textContent).toBe(`Tavolux could not start.\n\n${text}`);
    // Markup in the text stays text.
    expect(pre.children).toHaveLength(0);
  });

  it.each([
    [
      'a rejected error uses its stack',
      withStack('x', 'Error: x\n  at load'),
      'Error: x\n  at load',
    ],
    [
      'a rejected error keeps its message',
      withStack('x', 'load@a.js:1:2'),
      'Error: x\nload@a.js:1:2',
    ],
    ['a rejected string is shown as is', 'read <autosave> & fail', 'read <autosave> & fail'],
    ['a rejection without a reason', undefined, 'Unknown startup error'],
  ])('for unhandled rejections: %s', (_, reason, text) => {
    install();
    window.dispatchEvent(rejection(reason));
    expect(screen().textContent).toBe(`Tavolux could not start.\n\n${text}`);
  });

  it('draws the block in the error colours on the window background', () => {
    install();
    window.dispatchEvent(rejection('x'));
    const style = screen().style;
    expect(style.margin).toBe('0px');
    expect(style.padding).toBe('24px');
    expect(style.minHeight).toBe('100vh');
    expect(style.background).toContain('rgb(27, 29, 33)');
    expect(style.color).toBe('rgb(255, 180, 180)');
    expect(style.whiteSpace).toBe('pre-wrap');
    expect(style.font).toContain('monospace');
    expect(style.fontSize).toBe('14px');
    expect(style.lineHeight).toBe('1.5');
  });

  it.each([
    ['WebKit’s wording', 'ResizeObserver loop completed with undelivered notifications.'],
    ['the other engines’ wording', 'ResizeObserver loop limit exceeded'],
  ])(
    'ignores the resize-observer loop notice in %s, before and after the editor is up',
    (_, text) => {
      install();
      window.addEventListener('error', (e) => e.preventDefault(), { once: true });
      window.dispatchEvent(new ErrorEvent('error', { message: text, cancelable: true }));
      expect(document.body.innerHTML).toBe('<div id="app"><p>editor</p></div>');

      const sink = document.createElement('script');
      sink.textContent = `window.__tavoluxUncaught = function (error) {
      document.head.append(Object.assign(document.createElement('p'), { className: 'taken' }));
    };`;
      document.head.append(sink);
      window.addEventListener('error', (e) => e.preventDefault(), { once: true });
      window.dispatchEvent(new ErrorEvent('error', { message: text, cancelable: true }));
      expect(document.head.querySelectorAll('.taken')).toHaveLength(0);
      const removal = document.createElement('script');
      removal.textContent = 'delete window.__tavoluxUncaught;';
      document.head.append(removal);
    },
  );

  it('leaves the page alone once the editor takes uncaught errors itself', () => {
    install();
    // Scripts see the document's own global, which the test's `window` does not share: the
    // stand-in sink is installed as a script too and notes what it takes in the document.
    const sink = document.createElement('script');
    sink.textContent = `window.__tavoluxUncaught = function (error) {
      var note = document.createElement('p');
      note.className = 'taken';
      note.textContent = String(error);
      document.head.append(note);
    };`;
    document.head.append(sink);
    window.addEventListener('error', (e) => e.preventDefault(), { once: true });
    const error = new Error('late failure');
    window.dispatchEvent(new ErrorEvent('error', { error, message: 'Uncaught', cancelable: true }));
    window.dispatchEvent(rejection('save: disk full'));
    const taken = new Set([...document.head.querySelectorAll('.taken')].map((p) => p.textContent));
    expect(document.body.innerHTML).toBe('<div id="app"><p>editor</p></div>');
    expect(taken).toEqual(new Set(['Error: late failure', 'save: disk full']));
    const removal = document.createElement('script');
    removal.textContent = 'delete window.__tavoluxUncaught;';
    document.head.append(removal);
  });
});
