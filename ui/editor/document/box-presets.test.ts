import { describe, expect, it } from 'vitest';
import { defaultBox, defaultBoxText } from './defaults';
import { BOX_PRESETS, applyBoxPreset, matchBoxPreset } from './box-presets';

const preset = (name: string) => BOX_PRESETS.find((p) => p.name === name)!;

describe('box presets', () => {
  it('shows a new box as custom: its padding matches no preset', () => {
    expect(matchBoxPreset(defaultBox())).toBeNull();
  });

  it.each(BOX_PRESETS.map((p) => [p.name]))('matches %s once applied', (name) => {
    const box = defaultBox();
    applyBoxPreset(box, preset(name));
    expect(matchBoxPreset(box)?.name).toBe(name);
    box.radius += 0.01;
    expect(matchBoxPreset(box)).toBeNull();
  });

  it('turns the text white on the dark plaque and dark again elsewhere, keeping shape and text', () => {
    const box = { ...defaultBox(), aspect: 2.5, text: { ...defaultBoxText(), bold: true } };
    applyBoxPreset(box, preset('Dark plaque'));
    expect(box.text.color).toBe('#ffffff');
    applyBoxPreset(box, preset('Soft card'));
    expect(box).toMatchObject({ aspect: 2.5, bg: '#f2efe9', padding: 0.1 });
    expect(box.text).toMatchObject({ color: '#222222', bold: true });
  });

  it('gives a box without text no text', () => {
    const box = defaultBox();
    applyBoxPreset(box, preset('Dark plaque'));
    expect(box.text).toBeNull();
  });
});
