// Links meant for a browser (target "_blank", or clicked with Ctrl or Shift) open in the desktop's
// browser instead of replacing the page; only web, mail and phone addresses leave the program.
import { openUrl } from './bridge';

const OPENABLE_PROTOCOLS = new Set(['http:', 'https:', 'mailto:', 'tel:']);

const XLINK = 'http://www.w3.org/1999/xlink';

/** The HTML or SVG link the click landed in, if any. */
function linkOf(event: MouseEvent): Element | undefined {
  return event
    .composedPath()
    .find((node): node is Element => node instanceof Element && node.localName === 'a');
}

/** The address a click should open in the browser, or null when the page keeps the click. */
function browserAddressOf(event: MouseEvent, baseUri = document.baseURI): string | null {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return null;
  const link = linkOf(event);
  if (!link) return null;
  const href = link.getAttribute('href') ?? link.getAttributeNS(XLINK, 'href');
  const target = link.getAttribute('target');
  if (!href || !(target === '_blank' || event.ctrlKey || event.shiftKey)) return null;
  let url: URL;
  try {
    url = new URL(href, baseUri);
  } catch {
    return null;
  }
  return OPENABLE_PROTOCOLS.has(url.protocol) ? url.href : null;
}

/** Follows clicks on the whole window; returns the function that stops. */
export function openLinksInBrowser(target: Window = window): () => void {
  const listener = (event: MouseEvent) => {
    const address = browserAddressOf(event);
    if (address === null) return;
    event.preventDefault();
    openUrl(address).catch((error: unknown) => console.error('open link:', error));
  };
  target.addEventListener('click', listener);
  return () => target.removeEventListener('click', listener);
}
