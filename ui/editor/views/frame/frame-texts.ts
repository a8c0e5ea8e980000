// Texts and measures the frame shows, apart from the components so they can be tested.
import type { ProgressInfo } from '../../document/types';

/** "Detecting faces… 3 of 12, IMG_0042.jpg"; no trailing part without a detail. */
export function progressText(progress: ProgressInfo): string {
  const text = `${progress.label}… ${progress.current} of ${progress.total}`;
  return progress.detail ? `${text}, ${progress.detail}` : text;
}

/** How much of the bar is filled, 0 to 1 (0 while the total is unknown). */
export function progressFraction(progress: ProgressInfo): number {
  if (!(progress.total > 0)) return 0;
  return Math.min(1, Math.max(0, progress.current / progress.total));
}

export function photoCountText(count: number): string {
  return count === 1 ? '1 photo' : `${count} photos`;
}
