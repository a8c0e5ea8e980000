import { describe, expect, it } from 'vitest';
import {
  cardOffset,
  centredScrollLeft,
  scrollLeftShowing,
  stripWidth,
  visibleCards,
} from './strip-window';

describe('tray strip window', () => {
  it('draws the cards in view and six either side, never beyond the list', () => {
    // Cards start at 14, 124, 234, …; 880 px from the start show cards 0 to 7.
    expect(visibleCards(0, 880, 500)).toEqual({ first: 0, end: 14 });
    expect(visibleCards(cardOffset(100), 880, 500)).toEqual({ first: 94, end: 114 });
    expect(visibleCards(stripWidth(500) - 880, 880, 500)).toEqual({ first: 486, end: 500 });
    expect(visibleCards(0, 880, 3)).toEqual({ first: 0, end: 3 });
    expect(visibleCards(0, 880, 0)).toEqual({ first: 0, end: 0 });
  });

  it('keeps every visible card drawn wherever the strip is scrolled', () => {
    const count = 300;
    const width = 700;
    for (let scroll = 0; scroll <= stripWidth(count) - width; scroll += 37) {
      const { first, end } = visibleCards(scroll, width, count);
      for (let index = 0; index < count; index++) {
        const left = cardOffset(index);
        const inView = left + 100 > scroll && left < scroll + width;
        if (inView) expect(index >= first && index < end, `card ${index} at ${scroll}`).toBe(true);
      }
    }
  });

  it('centres a card, or scrolls as far as the strip goes near its ends', () => {
    expect(centredScrollLeft(50, 880, 500)).toBe(cardOffset(50) + 50 - 440);
    expect(centredScrollLeft(1, 880, 500)).toBe(0);
    expect(centredScrollLeft(499, 880, 500)).toBe(stripWidth(500) - 880);
  });

  it('scrolls a card wholly into view by the shortest way, with its padding', () => {
    // Card 10 spans 1114 to 1214.
    expect(scrollLeftShowing(10, 0, 700)).toBe(1214 + 14 - 700);
    expect(scrollLeftShowing(10, 2000, 700)).toBe(1100);
    expect(scrollLeftShowing(10, 900, 700)).toBe(900);
    expect(scrollLeftShowing(0, 500, 700)).toBe(0);
  });
});
