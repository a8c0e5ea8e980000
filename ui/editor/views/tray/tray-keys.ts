// The tray is one stop of the Tab key: the arrows move between the cards (Left, Right, Home, End)
// and between the controls of a card (Up, Down), and the wheel scrolls it sideways.

/** A card's controls, in the order Up and Down walk them. */
export const CARD_CONTROLS = ['select', 'star', 'replace', 'remove'] as const;
export type CardControl = (typeof CARD_CONTROLS)[number];

/** Which control of which card has, or would take, the keyboard. */
export interface TrayFocus {
  index: number;
  control: CardControl;
}

/** Where `key` moves the tray's focus among `count` cards, or null when the key is not the tray's. */
export function trayKey(key: string, at: TrayFocus, count: number): TrayFocus | null {
  const card = (index: number) => ({ ...at, index: Math.max(0, Math.min(count - 1, index)) });
  const control = (step: number) => {
    const n = CARD_CONTROLS.length;
    return { ...at, control: CARD_CONTROLS[(CARD_CONTROLS.indexOf(at.control) + step + n) % n] };
  };
  switch (key) {
    case 'ArrowLeft':
      return card(at.index - 1);
    case 'ArrowRight':
      return card(at.index + 1);
    case 'Home':
      return card(0);
    case 'End':
      return card(count - 1);
    case 'ArrowUp':
      return control(-1);
    case 'ArrowDown':
      return control(1);
    default:
      return null;
  }
}

/** Pixels of one wheel line, for wheels that count in lines rather than pixels. */
const LINE = 40;

export interface WheelTurn {
  deltaX: number;
  deltaY: number;
  /** 0 pixels, 1 lines, 2 pages, as wheel events count. */
  deltaMode: number;
  modified: boolean;
}

/**
 * How far a plain wheel turn scrolls the strip sideways, px; null when the turn is left to the
 * web view (a sideways turn or a touchpad swipe, which scroll the strip already, or a key held).
 */
export function sidewaysScroll(turn: WheelTurn, viewportWidth: number): number | null {
  if (turn.modified || turn.deltaY === 0 || Math.abs(turn.deltaX) >= Math.abs(turn.deltaY))
    return null;
  const unit = [1, LINE, viewportWidth][turn.deltaMode] ?? 1;
  return turn.deltaY * unit;
}
