// Colour keys that colour sort orders photos by: the dominant colour of a thumbnail turned
// into a lightness or hue key. Pure arithmetic on colours and pixel bytes.
import type { ColourSortMode } from '../../document/types';

export interface Colour {
  r: number;
  g: number;
  b: number;
}

/** What a thumbnail that cannot be read counts as. */
export const UNREADABLE_COLOUR: Colour = { r: 128, g: 128, b: 128 };

/** Below this saturation a colour sorts with the greys at the end of the rainbow. */
const GREY_SATURATION = 0.15;

/**
 * The mean colour of the most common of 4096 colour bins (4 bits per channel)
 * among the pixels with alpha 128 or more; of equally common bins, the one
 * that received its first pixel earliest. Black when no pixel counts.
 */
export function dominantColour(bytes: ArrayLike<number>): Colour {
  const counts = new Uint32Array(4096);
  const sums = new Float64Array(4096 * 3);
  const firstSeen: number[] = [];
  for (let i = 0; i + 3 < bytes.length; i += 4) {
    if (bytes[i + 3] < 128) continue;
    const r = bytes[i];
    const g = bytes[i + 1];
    const b = bytes[i + 2];
    const bin = (r >> 4) * 256 + (g >> 4) * 16 + (b >> 4);
    if (counts[bin] === 0) firstSeen.push(bin);
    counts[bin]++;
    sums[bin * 3] += r;
    sums[bin * 3 + 1] += g;
    sums[bin * 3 + 2] += b;
  }
  let best = -1;
  for (const bin of firstSeen) if (best < 0 || counts[bin] > counts[best]) best = bin;
  if (best < 0) return { r: 0, g: 0, b: 0 };
  const mean = (channel: number) => Math.floor(sums[best * 3 + channel] / counts[best] + 0.5);
  return { r: mean(0), g: mean(1), b: mean(2) };
}

/** sRGB relative luminance, 0 for black to 1 for white. */
export function relativeLuminance(colour: Colour): number {
  const linear = (channel: number) => {
    const c = channel / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

/** Hue in degrees (0 to below 360) and saturation (0 to 1) of the HSV model. */
export function hueSaturation(colour: Colour): { hue: number; saturation: number } {
  const { r, g, b } = colour;
  const max = Math.max(r, g, b);
  const d = max - Math.min(r, g, b);
  if (d === 0 || max === 0) return { hue: 0, saturation: 0 };
  let h: number;
  if (max === r) h = ((g - b) / d) % 6;
  else if (max === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  return { hue: (h * 60 + 360) % 360, saturation: d / max };
}

/**
 * The sort key of a photo of this colour (undefined while unread): light to
 * dark in "luminance" mode; in "hue" mode red to violet, then the greys from
 * light (360) to dark (420).
 */
export function keyForColour(colour: Colour | undefined, mode: ColourSortMode): number {
  if (mode === 'hue') {
    if (colour === undefined) return 180;
    const { hue, saturation } = hueSaturation(colour);
    return saturation >= GREY_SATURATION ? hue : 360 + (1 - relativeLuminance(colour)) * 60;
  }
  return colour === undefined ? 0.5 : 1 - relativeLuminance(colour);
}
