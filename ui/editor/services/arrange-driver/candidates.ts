// How hard an arrangement run searches: fewer candidate plans for more photos, since each costs
// a matching that grows with the cube of the photo count.

/** Runs for more photos than this show "Arranging" progress. */
export const PROGRESS_PHOTO_COUNT = 120;

/** Candidate plans tried for `photoCount` photos (the centrepiece photo included). */
export function candidateCount(photoCount: number): number {
  if (photoCount > 700) return 5;
  if (photoCount > 400) return 9;
  return 18;
}
