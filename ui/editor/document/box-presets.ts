// Ready-made looks for the centre box.
import type { BoxCenterpiece } from './types';

export interface BoxPreset {
  name: string;
  bg: string;
  radius: number;
  borderWidth: number;
  borderColor: string;
  padding: number;
}

export const BOX_PRESETS: readonly BoxPreset[] = [
  {
    name: 'Paper label',
    bg: '#ffffff',
    radius: 0.04,
    borderWidth: 0,
    borderColor: '#222222',
    padding: 0.08,
  },
  {
    name: 'Soft card',
    bg: '#f2efe9',
    radius: 0.14,
    borderWidth: 0.006,
    borderColor: '#d2cbc0',
    padding: 0.1,
  },
  {
    name: 'Dark plaque',
    bg: '#222222',
    radius: 0.04,
    borderWidth: 0.004,
    borderColor: '#777777',
    padding: 0.08,
  },
  {
    name: 'Outline only',
    bg: 'transparent',
    radius: 0.02,
    borderWidth: 0.008,
    borderColor: '#222222',
    padding: 0.08,
  },
];

/** Text colour that reads on the preset's box. */
function textColourFor(preset: BoxPreset): string {
  return preset.name === 'Dark plaque' ? '#ffffff' : '#222222';
}

/** The first preset the box matches exactly, or null ("Custom…"). */
export function matchBoxPreset(box: BoxCenterpiece): BoxPreset | null {
  return (
    BOX_PRESETS.find(
      (preset) =>
        preset.bg === box.bg &&
        preset.radius === box.radius &&
        preset.borderWidth === box.borderWidth &&
        preset.borderColor === box.borderColor &&
        preset.padding === box.padding,
    ) ?? null
  );
}

/** Sets the preset's look; the shape and the text's other settings stay. */
export function applyBoxPreset(box: BoxCenterpiece, preset: BoxPreset): void {
  box.bg = preset.bg;
  box.radius = preset.radius;
  box.borderWidth = preset.borderWidth;
  box.borderColor = preset.borderColor;
  box.padding = preset.padding;
  if (box.text) box.text.color = textColourFor(preset);
}
