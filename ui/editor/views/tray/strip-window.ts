// The tray draws only the cards that can be seen (and a few either side): hundreds of cards, each
// with a decoded thumbnail, would keep the page busy for seconds after a large import.

export const CARD_SIZE = 100;
export const CARD_GAP = 10;
export const STRIP_PADDING = 14;
const PITCH = CARD_SIZE + CARD_GAP;
/** Cards drawn beyond each edge, so a quick scroll does not show empty places. */
const OVERSCAN = 6;

/** Where card `index` starts, from the strip's left edge. */
export function cardOffset(index: number): number {
  return STRIP_PADDING + index * PITCH;
}

/** The scrollable width of a strip of `count` cards. */
export function stripWidth(count: number): number {
  return count === 0 ? 0 : cardOffset(count) - CARD_GAP + STRIP_PADDING;
}

/** The cards, first to last exclusive, that are in or near the visible part of the strip. */
export function visibleCards(
  scrollLeft: number,
  viewportWidth: number,
  count: number,
): { first: number; end: number } {
  const first = Math.floor((scrollLeft - STRIP_PADDING) / PITCH) - OVERSCAN;
  const end = Math.ceil((scrollLeft + viewportWidth - STRIP_PADDING) / PITCH) + OVERSCAN;
  return { first: Math.max(0, first), end: Math.max(0, Math.min(count, end)) };
}

/** The scroll position that puts card `index` in the middle of the visible strip. */
export function centredScrollLeft(index: number, viewportWidth: number, count: number): number {
  const wanted = cardOffset(index) + CARD_SIZE / 2 - viewportWidth / 2;
  return Math.max(0, Math.min(wanted, stripWidth(count) - viewportWidth));
}

/** The scroll position nearest to `scrollLeft` at which card `index` is wholly in view. */
export function scrollLeftShowing(
  index: number,
  scrollLeft: number,
  viewportWidth: number,
): number {
  const left = cardOffset(index) - STRIP_PADDING;
  const right = cardOffset(index) + CARD_SIZE + STRIP_PADDING;
  if (left < scrollLeft) return left;
  if (right > scrollLeft + viewportWidth) return right - viewportWidth;
  return scrollLeft;
}
