/** True for elements where the web view's own menu (copy, paste) is useful. */
function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.closest('input, textarea')) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

/** Keeps the web view's context menu away except over text fields. Returns the undo. */
export function suppressContextMenu(target: Window): () => void {
  const listener = (event: MouseEvent) => {
    if (!isEditable(event.target)) event.preventDefault();
  };
  target.addEventListener('contextmenu', listener);
  return () => target.removeEventListener('contextmenu', listener);
}
