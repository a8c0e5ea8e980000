// Keeps the keyboard inside an open overlay (a dialog, the preview, a menu) and gives it back to
// where it was when the overlay closes, so that no key acts on what the overlay hides.
import { watch, type Ref } from 'vue';

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(', ');

/** The open traps, the newest last: only the newest one moves the focus. */
const traps: HTMLElement[] = [];

function focusables(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)];
}

/**
 * Moves the focus to the next (`step` 1) or previous (-1) control of `container`, round from the
 * last to the first; from outside it, to the first or the last.
 */
export function focusStep(container: HTMLElement, step: 1 | -1): void {
  const controls = focusables(container);
  if (controls.length === 0) return;
  const at = controls.indexOf(document.activeElement as HTMLElement);
  const next = at === -1 ? (step === 1 ? 0 : controls.length - 1) : at + step;
  controls[(next + controls.length) % controls.length].focus();
}

/**
 * Focuses `first` (else the first control of `container`), and from then on Tab and Shift+Tab
 * cycle through the controls of `container` alone. Returns the release, which gives the focus
 * back to the element that had it before.
 */
export function trapFocus(container: HTMLElement, first?: HTMLElement | null): () => void {
  const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  traps.push(container);
  function cycle(event: KeyboardEvent): void {
    // GTK names Shift+Tab by its own key (ISO_Left_Tab), which the page sees only by its code.
    if (event.code !== 'Tab' || traps.at(-1) !== container) return;
    event.preventDefault();
    focusStep(container, event.shiftKey ? -1 : 1);
  }
  document.addEventListener('keydown', cycle, true);
  (first ?? focusables(container)[0])?.focus({ preventScroll: true });

  return () => {
    document.removeEventListener('keydown', cycle, true);
    traps.splice(traps.indexOf(container), 1);
    if (opener?.isConnected) opener.focus({ preventScroll: true });
  };
}

/** Traps the focus in `container` whenever it is shown, focusing `first` when given. */
export function useFocusTrap(
  container: Readonly<Ref<HTMLElement | null>>,
  first?: Readonly<Ref<HTMLElement | null>>,
): void {
  watch(
    container,
    (element, _, onCleanup) => {
      if (element) onCleanup(trapFocus(element, first?.value));
    },
    { flush: 'post' },
  );
}
