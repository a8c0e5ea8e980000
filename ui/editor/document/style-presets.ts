// Ready-made page looks: background, gaps, margin and the project's photo fit together.
import type { FitMode, StyleSettings } from './types';

export interface StylePreset {
  name: string;
  background: string;
  spacingMm: number;
  marginMm: number;
  fit: FitMode;
}

export const STYLE_PRESETS: readonly StylePreset[] = [
  { name: 'Clean white', background: '#ffffff', spacingMm: 3, marginMm: 5, fit: 'smart' },
  { name: 'Gallery', background: '#f2efe9', spacingMm: 6, marginMm: 12, fit: 'smart' },
  { name: 'Darkroom', background: '#111318', spacingMm: 2, marginMm: 5, fit: 'cover' },
  { name: 'Full bleed', background: '#ffffff', spacingMm: 0, marginMm: 0, fit: 'cover' },
];

export const BACKGROUND_SWATCHES: readonly string[] = ['#ffffff', '#000000', '#f2efe9', '#222222'];

/** The first preset the style matches exactly, or null ("Custom…"). */
export function matchStylePreset(style: StyleSettings): StylePreset | null {
  return (
    STYLE_PRESETS.find(
      (preset) =>
        preset.background === style.background &&
        preset.spacingMm === style.spacingMm &&
        preset.marginMm === style.marginMm &&
        preset.fit === style.fit,
    ) ?? null
  );
}

/** Sets the preset's four fields; the centre size stays. */
export function applyStylePreset(style: StyleSettings, preset: StylePreset): void {
  style.background = preset.background;
  style.spacingMm = preset.spacingMm;
  style.marginMm = preset.marginMm;
  style.fit = preset.fit;
}
