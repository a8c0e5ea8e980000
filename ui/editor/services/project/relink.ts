// Finding moved photo files again by name, in a folder the user picks.
import { confirm, invoke, openDialog } from '../../../platform';
import { doc } from '../../document/store';

function count(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

function missingPaths(): Promise<string[]> {
  return invoke('missing_paths', { paths: doc.photos.map((photo) => photo.path) });
}

async function searchFolder(missing: readonly string[]): Promise<void> {
  const folder = await openDialog({
    directory: true,
    title: 'Choose a folder containing the missing photos',
  });
  if (folder === null) return;
  const gone = new Set(missing);
  const lost = doc.photos.filter((photo) => gone.has(photo.path));
  const found = await invoke('find_named_files', {
    folder,
    names: lost.map((photo) => photo.name),
  });
  for (const photo of lost) {
    const path = found[photo.name.toLowerCase()];
    if (path !== undefined) photo.path = path;
  }
}

/**
 * Offers to look for photos whose files are gone. Returns the notice about those still missing,
 * or null; a failing dialog or command ends it quietly, keeping the paths already found.
 */
export async function relinkMissing(): Promise<string | null> {
  try {
    let missing = await missingPaths();
    if (missing.length === 0) return null;
    const question = `${count(missing.length, 'source photo is', 'source photos are')} missing. Would you like to locate their folder?`;
    if (await confirm(question)) {
      await searchFolder(missing);
      missing = await missingPaths();
    }
    if (missing.length === 0) return null;
    return `${count(missing.length, 'source photo is', 'source photos are')} still missing. The saved thumbnails remain available, but export needs the original files.`;
  } catch {
    return null;
  }
}
