// Asking for a new arrangement. Changes that alter which photos the page holds or the centre's
// shape, and the shuffle commands, ask here instead of calling the arrange driver: the model and
// the views stay free of the driver and its workers, and the editor's wiring connects the two.
type ArrangeListener = () => void;

const listeners = new Set<ArrangeListener>();

/** Asks for a new arrangement of the document's photos (a new shuffle). */
export function requestArrangement(): void {
  listeners.forEach((listener) => listener());
}

/** Calls `listener` on every request; returns its removal. */
export function onArrangementRequest(listener: ArrangeListener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
