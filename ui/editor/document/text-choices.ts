// The choices the Centrepiece panel offers for the box's text.
import type { FontFamily, TextAlign } from './types';

export const FONT_CHOICES: readonly { label: string; value: FontFamily }[] = [
  { label: 'Sans serif', value: 'sans-serif' },
  { label: 'Serif', value: 'serif' },
  { label: 'Monospace', value: 'monospace' },
  { label: 'Cursive', value: 'cursive' },
];

export const ALIGN_CHOICES: readonly { label: string; value: TextAlign }[] = [
  { label: 'Left', value: 'left' },
  { label: 'Centre', value: 'center' },
  { label: 'Right', value: 'right' },
];

/** The text's on/off styles, each a button showing its own effect. */
export const STYLE_TOGGLES: readonly { key: 'bold' | 'italic'; label: string; title: string }[] = [
  { key: 'bold', label: 'B', title: 'Bold' },
  { key: 'italic', label: 'I', title: 'Italic' },
];
