// The page rendered by the backend at screen size, for the full-window preview.
import { invoke } from '../../../platform';
import { validatePage } from '../../document/page-geometry';
import { doc } from '../../document/store';
import { missingWarning } from './missing';
import { buildExportSpec, scaleSpec } from './spec';

export type PreviewResult = { url: string; warning: string | null } | { error: string };

/** Renders the page no larger than `largestSide` pixels; the caller owns the image URL. */
export async function renderPreview(largestSide: number): Promise<PreviewResult> {
  const invalid = validatePage(doc.page);
  if (invalid) return { error: invalid };
  const full = buildExportSpec();
  if (!full || full.cells.length === 0)
    return { error: 'Nothing to preview yet, add photos or a centre box first.' };
  const spec = scaleSpec(full, Math.min(1, largestSide / Math.max(full.width, full.height)));
  try {
    const [bytes, warning] = await Promise.all([
      invoke('preview_collage', { spec }),
      missingWarning(spec),
    ]);
    const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'image/png' }));
    return { url, warning };
  } catch (error) {
    return { error: String(error) };
  }
}
