// @vitest-environment jsdom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { activeChoice, fieldControl, labelOf, pick, slide, slider } from './panel-fields';
import { defaultDocument } from '../../document/defaults';
import PagePanel from './PagePanel.vue';
import { doc, replaceDocument } from '../../document/store';

let panel: VueWrapper;

beforeEach(() => {
  replaceDocument(defaultDocument());
  panel = mount(PagePanel);
});

afterEach(() => panel.unmount());

const numberField = (label: string) =>
  fieldControl<HTMLInputElement>(panel, 'input[type="number"]', label);
const segmented = (label: string) => {
  const field = panel.findAll('.field').find((f) => f.find(':scope > span').text() === label);
  if (!field) throw new Error(`no field "${label}"`);
  return field.get('.segmented');
};
const choose = async (label: string, choice: string) => {
  const button = segmented(label)
    .findAll('button')
    .find((b) => b.text() === choice);
  await button!.trigger('click');
};

describe('Page panel', () => {
  it('keeps an emptied size field empty, then takes the typed number', async () => {
    await numberField('Width').setValue('');
    expect(doc.page.width).toBeNaN();
    expect(numberField('Width').element.value).toBe('');
    await numberField('Width').setValue('148');
    expect(doc.page.width).toBe(148);
  });

  it('re-expresses the size in another unit and marks the unit chosen', async () => {
    await choose('Units', 'in');
    expect(doc.page).toMatchObject({ unit: 'in', width: 8.27, height: 11.69, dpi: 300 });
    expect(activeChoice(segmented('Units'))).toEqual(['in']);
    expect(numberField('Width').element.step).toBe('0.1');
    await choose('Units', 'px');
    expect(numberField('Width').element.step).toBe('1');
    expect(labelOf(numberField('DPI'))).toBe('DPI (export metadata)');
  });

  it('sets the DPI from the output quality, and the quality slider for JPEG and PDF', async () => {
    await choose('Output quality', 'Web');
    expect(doc.page.dpi).toBe(96);
    expect(numberField('DPI').element.valueAsNumber).toBe(96);
    expect(activeChoice(segmented('Output quality'))).toEqual(['Web']);
    await slide(slider(panel, 'JPEG / PDF quality'), 75);
    expect(doc.page.exportQuality).toBe(75);
    expect(labelOf(slider(panel, 'JPEG / PDF quality'))).toBe('JPEG / PDF quality, 75%');
  });

  it('applies a preset; "Custom…" keeps the page and shows the match again', async () => {
    const preset = () => fieldControl<HTMLSelectElement>(panel, 'select', 'Preset');
    await pick(preset(), 'Social · Story');
    await flushPromises();
    expect(doc.page).toMatchObject({ unit: 'px', width: 1080, height: 1920 });
    expect(preset().element.value).toBe('Social · Story');
    await pick(preset(), 'Custom…');
    await flushPromises();
    expect(preset().element.value).toBe('Social · Story');
  });
});
