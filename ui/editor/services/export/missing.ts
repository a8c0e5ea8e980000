// Tells the preview's viewer how many source photos are gone from disk.
import { invoke, type ExportSpec } from '../../../platform';

/** A warning naming the number of missing source files, or null when none is missing. */
export async function missingWarning(spec: ExportSpec): Promise<string | null> {
  const paths = [
    ...new Set(spec.cells.filter((cell) => !cell.data && cell.path).map((cell) => cell.path)),
  ];
  if (paths.length === 0) return null;
  let missing: string[];
  try {
    missing = await invoke('missing_paths', { paths });
  } catch {
    return null;
  }
  const n = missing.length;
  if (n === 0) return null;
  return n === 1
    ? `${n} source photo is missing, so its cell is shown blank.`
    : `${n} source photos are missing, so their cells are shown blank.`;
}
