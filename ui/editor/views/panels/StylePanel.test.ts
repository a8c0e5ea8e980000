// @vitest-environment jsdom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { defaultStyle } from '../../document/defaults';
import { doc, ui } from '../../document/store';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';
import { activeChoice, fieldControl, labelOf, pick, slide, slider } from './panel-fields';
import StylePanel from './StylePanel.vue';
import { FACE_BOX_LEGEND, FACE_COLOUR, PADDED_FACE_COLOUR } from '../stage/draw-stage';

let panel: VueWrapper;

beforeEach(() => {
  useDocument([testPhoto('a'), testPhoto('b')], GRID_2X2, ['a', 'b', null, null], {
    style: defaultStyle(),
  });
  panel = mount(StylePanel);
});

afterEach(() => panel.unmount());

const presetSelect = () => fieldControl<HTMLSelectElement>(panel, 'select', 'Style preset');
const fitGroup = () => panel.get('.field > .segmented');

describe('Style panel', () => {
  it('applies a chosen preset and shows it; "Custom…" changes nothing and shows the match again', async () => {
    expect(presetSelect().element.value).toBe('Clean white');
    await pick(presetSelect(), 'Darkroom');
    await flushPromises();
    expect(doc.style).toEqual({
      ...defaultStyle(),
      background: '#111318',
      spacingMm: 2,
      fit: 'cover',
    });
    expect(presetSelect().element.value).toBe('Darkroom');
    expect(activeChoice(fitGroup())).toEqual(['Fill']);

    await pick(presetSelect(), 'Custom…');
    await flushPromises();
    expect(doc.style.background).toBe('#111318');
    expect(presetSelect().element.value).toBe('Darkroom');
  });

  it('writes the spacing and margin sliders to the style, labelled with their values', async () => {
    await slide(slider(panel, 'Spacing'), 4.5);
    await slide(slider(panel, 'Margin'), 12);
    expect(doc.style).toMatchObject({ spacingMm: 4.5, marginMm: 12 });
    expect(labelOf(slider(panel, 'Spacing'))).toBe('Spacing, 4.5 mm');
    expect(labelOf(slider(panel, 'Margin'))).toBe('Margin, 12 mm');
    // The style no longer matches a preset.
    expect(presetSelect().element.value).toBe('');
  });

  it('follows the document when something else changes it (undo, a preset, a project)', async () => {
    doc.style.marginMm = 20;
    await flushPromises();
    expect(slider(panel, 'Margin').element.valueAsNumber).toBe(20);
    expect(labelOf(slider(panel, 'Margin'))).toBe('Margin, 20 mm');
  });

  it('sets the photo fit from its buttons, one of them active', async () => {
    const whole = fitGroup()
      .findAll('button')
      .find((button) => button.text() === 'Whole')!;
    expect(whole.attributes('title')).toBe('Show the whole photo (letterboxed)');
    await whole.trigger('click');
    expect(doc.style.fit).toBe('contain');
    expect(activeChoice(fitGroup())).toEqual(['Whole']);
  });

  it('offers a lock only for a selected cell that shows a photo, and toggles it', async () => {
    expect(panel.find('button.lock').exists()).toBe(false);
    ui.selectedSlot = 2;
    await flushPromises();
    expect(panel.find('button.lock').exists()).toBe(false);
    ui.selectedSlot = 1;
    await flushPromises();
    await panel.get('button.lock').trigger('click');
    expect(doc.layout.lockedIds).toEqual(['b']);
    expect(panel.get('button.lock').text()).toBe('🔒 Unlock selected cell');
    await panel.get('button.lock').trigger('click');
    expect(doc.layout.lockedIds).toEqual([]);
    expect(panel.get('button.lock').text()).toBe('🔓 Lock selected cell');
  });
  it('explains both colours of the face boxes in the tooltip of "Show detected faces"', () => {
    const label = panel.findAll('label.check').find((l) => l.text() === 'Show detected faces');
    const tooltip = label?.attributes('title') ?? '';
    expect(tooltip).toBe(FACE_BOX_LEGEND);
    // The colours named are the ones drawn: red for the face, blue for its framing room.
    expect(FACE_COLOUR).toMatch(/^rgba\(255, 90, 90/);
    expect(PADDED_FACE_COLOUR).toMatch(/^rgba\(90, 200, 255/);
    expect(tooltip).toMatch(/^Red: .*face.* · Blue: .*framing/);
  });
});
