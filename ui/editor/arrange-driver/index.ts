/** Starts a new arrangement of the document's photos. */
export function rearrange(seed?: number): void {
  void seed;
}
