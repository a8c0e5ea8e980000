import { describe, expect, it } from 'vitest';
import { defaultStyle } from './defaults';
import { STYLE_PRESETS, applyStylePreset, matchStylePreset } from './style-presets';

describe('style presets', () => {
  it('recognises the default style as "Clean white"', () => {
    expect(matchStylePreset(defaultStyle())?.name).toBe('Clean white');
  });

  it.each(STYLE_PRESETS.map((p) => [p.name, p]))(
    'applies and matches %s, keeping the centre size',
    (name, preset) => {
      const style = { ...defaultStyle(), centerScale: 0.55 };
      applyStylePreset(style, preset);
      expect(matchStylePreset(style)?.name).toBe(name);
      expect(style.centerScale).toBe(0.55);
    },
  );

  it.each([
    { change: { spacingMm: 3.5 } },
    { change: { background: '#FFFFFF' } },
    { change: { fit: 'contain' as const } },
    { change: { marginMm: 6 } },
  ])('shows "Custom…" once one field differs: $change', ({ change }) => {
    expect(matchStylePreset({ ...defaultStyle(), ...change })).toBeNull();
  });
});
