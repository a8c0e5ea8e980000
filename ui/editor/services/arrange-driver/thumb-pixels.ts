// Reads a thumbnail's pixels on the page: a small sample is all that the colour keys need.

/**
 * The thumbnail decoded and squeezed into at most `largest` × `largest` pixels
 * (each side limited on its own), as RGBA bytes; null when it cannot be read.
 */
export async function readThumbPixels(
  thumb: string,
  largest = 64,
): Promise<Uint8ClampedArray | null> {
  try {
    const image = new Image();
    image.src = thumb;
    await image.decode();
    const side = (natural: number) => Math.max(1, Math.min(largest, natural || largest));
    const canvas = document.createElement('canvas');
    canvas.width = side(image.naturalWidth);
    canvas.height = side(image.naturalHeight);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (context === null) return null;
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    return context.getImageData(0, 0, canvas.width, canvas.height).data;
  } catch {
    return null;
  }
}
