import { describe, expect, it } from 'vitest';
import { sidewaysScroll, trayKey, type TrayFocus } from './tray-keys';

describe('trayKey', () => {
  const at: TrayFocus = { index: 3, control: 'star' };
  it.each<[string, TrayFocus, TrayFocus | null]>([
    ['ArrowRight', at, { index: 4, control: 'star' }],
    ['ArrowLeft', at, { index: 2, control: 'star' }],
    ['Home', at, { index: 0, control: 'star' }],
    ['End', at, { index: 9, control: 'star' }],
    ['ArrowDown', at, { index: 3, control: 'replace' }],
    ['ArrowUp', at, { index: 3, control: 'select' }],
    ['ArrowUp', { index: 3, control: 'select' }, { index: 3, control: 'remove' }],
    ['ArrowDown', { index: 3, control: 'remove' }, { index: 3, control: 'select' }],
    ['ArrowRight', { index: 9, control: 'select' }, { index: 9, control: 'select' }],
    ['ArrowLeft', { index: 0, control: 'select' }, { index: 0, control: 'select' }],
    ['Enter', at, null],
    [' ', at, null],
    ['Tab', at, null],
  ])('%s from %o among ten cards goes to %o', (key, from, to) => {
    expect(trayKey(key, from, 10)).toEqual(to);
  });
});

describe('sidewaysScroll', () => {
  const plain = { deltaX: 0, deltaY: 0, deltaMode: 0, modified: false };
  it.each<[string, Partial<typeof plain>, number | null]>([
    ['a wheel turned down scrolls right by its pixels', { deltaY: 53 }, 53],
    ['a wheel turned up scrolls left', { deltaY: -53 }, -53],
    ['a wheel counting lines scrolls 40 px a line', { deltaY: 3, deltaMode: 1 }, 120],
    ['a wheel counting pages scrolls the strip’s width', { deltaY: 1, deltaMode: 2 }, 700],
    ['a sideways turn is left to the web view', { deltaX: 40 }, null],
    ['a mostly sideways swipe is left to the web view', { deltaX: 30, deltaY: 10 }, null],
    ['a turn with a key held is left to the web view', { deltaY: 53, modified: true }, null],
  ])('%s', (_, turn, distance) => {
    expect(sidewaysScroll({ ...plain, ...turn }, 700)).toBe(distance);
  });
});
