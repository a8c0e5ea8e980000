// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { trapFocus } from './focus-trap';

function press(shift = false): KeyboardEvent {
  // As the web view reports them: Shift+Tab comes with no key name, only its code.
  const event = new KeyboardEvent('keydown', {
    key: shift ? 'Unidentified' : 'Tab',
    code: 'Tab',
    shiftKey: shift,
    bubbles: true,
    cancelable: true,
  });
  (document.activeElement ?? document.body).dispatchEvent(event);
  return event;
}

const focused = () => (document.activeElement as HTMLElement).id;
const byId = (id: string) => document.getElementById(id) as HTMLElement;

beforeEach(() => {
  document.body.innerHTML = `
    <button id="behind">Delete</button>
    <div id="dialog">
      <button id="close">×</button>
      <button id="off" disabled>Off</button>
      <textarea id="text"></textarea>
      <span id="plain">plain</span>
      <button id="last">Last</button>
    </div>
    <div id="menu"><button id="item1">One</button><button id="item2">Two</button></div>`;
  byId('behind').focus();
});

afterEach(() => {
  document.body.innerHTML = '';
});

describe('trapFocus', () => {
  it('focuses the first control and cycles Tab and Shift+Tab inside, skipping what cannot focus', () => {
    const release = trapFocus(byId('dialog'));
    const walk = [focused()];
    for (let i = 0; i < 3; i++) {
      expect(press().defaultPrevented).toBe(true);
      walk.push(focused());
    }
    expect(walk).toEqual(['close', 'text', 'last', 'close']);
    press(true);
    expect(focused()).toBe('last');
    release();
  });

  it('gives the focus back where it was on release', () => {
    const release = trapFocus(byId('dialog'), byId('last'));
    expect(focused()).toBe('last');
    release();
    expect(focused()).toBe('behind');
    // Released, it no longer holds Tab.
    expect(press().defaultPrevented).toBe(false);
  });

  it('brings a focus that escaped back in at either end', () => {
    const release = trapFocus(byId('dialog'));
    byId('behind').focus();
    press();
    expect(focused()).toBe('close');
    byId('behind').focus();
    press(true);
    expect(focused()).toBe('last');
    release();
  });

  it('lets only the newest of two open overlays move the focus, then the older one again', () => {
    const releaseDialog = trapFocus(byId('dialog'));
    press();
    const releaseMenu = trapFocus(byId('menu'));
    press();
    press();
    expect(focused()).toBe('item1');
    releaseMenu();
    expect(focused()).toBe('text');
    press();
    expect(focused()).toBe('last');
    releaseDialog();
    expect(focused()).toBe('behind');
  });
});
