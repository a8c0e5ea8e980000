// @vitest-environment jsdom
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onArrangementRequest } from '../../document/arrange-requests';
import { doc } from '../../document/store';
import type { BoxCenterpiece } from '../../document/types';
import { useDocument } from '../../document/test-document';
import CentrepiecePanel from './CentrepiecePanel.vue';
import { activeChoice, fieldControl, labelOf, pick, slide, slider } from './panel-fields';

const arrangeRequests = vi.fn();
onArrangementRequest(arrangeRequests);

let panel: VueWrapper;
/** What the panel scrolled into view; the test document's elements have no layout to scroll. */
const scrolled: Element[] = [];

beforeEach(() => {
  arrangeRequests.mockClear();
  scrolled.length = 0;
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolled.push(this);
  };
  useDocument([], null, []);
  panel = mount(CentrepiecePanel, { attachTo: document.body });
});

afterEach(() => panel.unmount());

const button = (text: string) => {
  const found = panel.findAll('button').find((b) => b.text() === text);
  if (!found) throw new Error(`no button "${text}"`);
  return found;
};
const checkbox = (label: string) => {
  const found = panel.findAll('label.check').find((l) => l.text() === label);
  if (!found) throw new Error(`no check box "${label}"`);
  return found.get<HTMLInputElement>('input');
};
const box = () => doc.centerpiece as BoxCenterpiece;

async function addBox(): Promise<void> {
  await button('▣ Box / text').trigger('click');
  arrangeRequests.mockClear();
}

describe('Centrepiece panel', () => {
  it('adds a box with the defaults, shows its settings, and removes it', async () => {
    expect(panel.find('.box-controls').exists()).toBe(false);
    expect(panel.find('.tip').exists()).toBe(true);
    await button('▣ Box / text').trigger('click');
    expect(doc.centerpiece).toMatchObject({ kind: 'box', aspect: 1.6, text: null });
    expect(arrangeRequests).toHaveBeenCalledTimes(1);
    expect(labelOf(slider(panel, 'Centre size'))).toBe('Centre size, 40%');
    expect(labelOf(slider(panel, 'Box shape'))).toBe('Box shape, 1.60:1');
    expect(panel.find('.tip').exists()).toBe(false);
    // A second click keeps the box being edited.
    box().radius = 0.3;
    await button('▣ Box / text').trigger('click');
    expect(box().radius).toBe(0.3);
    await button('Remove').trigger('click');
    expect(doc.centerpiece).toBeNull();
    expect(panel.find('.box-controls').exists()).toBe(false);
    expect(arrangeRequests).toHaveBeenCalledTimes(2);
  });

  it('re-arranges once a drag of the box shape ends, not on every move', async () => {
    await addBox();
    await slide(slider(panel, 'Box shape'), 2, false);
    await slide(slider(panel, 'Box shape'), 2.5, false);
    expect(box().aspect).toBe(2.5);
    expect(labelOf(slider(panel, 'Box shape'))).toBe('Box shape, 2.50:1');
    expect(arrangeRequests).not.toHaveBeenCalled();
    await slider(panel, 'Box shape').trigger('change');
    expect(arrangeRequests).toHaveBeenCalledTimes(1);
    // The look changes the drawing only.
    await slide(slider(panel, 'Rounded corners'), 0.25);
    await slide(slider(panel, 'Centre size'), 0.5);
    expect(arrangeRequests).toHaveBeenCalledTimes(1);
    expect(box().radius).toBe(0.25);
    expect(doc.style.centerScale).toBe(0.5);
    expect(labelOf(slider(panel, 'Rounded corners'))).toBe('Rounded corners, 50%');
  });

  it('applies a box style, then shows "Custom…" once the look is changed by hand', async () => {
    await addBox();
    const styleSelect = () => fieldControl<HTMLSelectElement>(panel, 'select', 'Box style');
    await checkbox('Add text').setValue(true);
    await pick(styleSelect(), 'Dark plaque');
    await flushPromises();
    expect(box()).toMatchObject({ bg: '#222222', borderWidth: 0.004, aspect: 1.6 });
    expect(box().text?.color).toBe('#ffffff');
    expect(styleSelect().element.value).toBe('Dark plaque');
    expect(panel.find('input[aria-label="Border colour"]').exists()).toBe(true);

    await slide(slider(panel, 'Border'), 0);
    expect(styleSelect().element.value).toBe('');
    expect(panel.find('input[aria-label="Border colour"]').exists()).toBe(false);
  });

  it('makes the box transparent, which disables its colour, and opaque white again', async () => {
    await addBox();
    const colour = () => panel.get<HTMLInputElement>('input[aria-label="Box colour"]');
    await colour().setValue('#336699');
    expect(box().bg).toBe('#336699');
    await checkbox('Transparent').setValue(true);
    expect(box().bg).toBe('transparent');
    expect(colour().element.disabled).toBe(true);
    await checkbox('Transparent').setValue(false);
    expect(box().bg).toBe('#ffffff');
    expect(colour().element.disabled).toBe(false);
  });

  it('edits the text: content, font, bold, size and alignment', async () => {
    await addBox();
    expect(panel.find('textarea').exists()).toBe(false);
    await checkbox('Add text').setValue(true);
    await panel.get('textarea').setValue('Summer 2026');
    await panel.get('select[aria-label="Font"]').setValue('serif');
    await button('B').trigger('click');
    await slide(slider(panel, 'Text size'), 0.2);
    const alignment = panel.get('.box-controls > .segmented');
    await button('Right').trigger('click');
    expect(box().text).toMatchObject({
      content: 'Summer 2026',
      font: 'serif',
      bold: true,
      italic: false,
      size: 0.2,
      align: 'right',
    });
    expect(button('B').attributes('aria-pressed')).toBe('true');
    expect(activeChoice(alignment)).toEqual(['Right']);
    expect(labelOf(slider(panel, 'Text size'))).toBe('Text size, 20%');

    await checkbox('Add text').setValue(false);
    expect(box().text).toBeNull();
    expect(panel.find('textarea').exists()).toBe(false);
  });

  it('brings the next step of a new box into view: the text check box, then the text', async () => {
    await button('▣ Box / text').trigger('click');
    await flushPromises();
    const addText = checkbox('Add text');
    expect(document.activeElement).toBe(addText.element);
    expect(scrolled).toEqual([addText.element]);
    await addText.setValue(true);
    await flushPromises();
    const field = panel.get<HTMLTextAreaElement>('textarea[aria-label="Centre box text"]').element;
    expect(document.activeElement).toBe(field);
    expect(scrolled.at(-1)).toBe(field);
    expect(field.value.slice(field.selectionStart, field.selectionEnd)).toBe('Your text here');
  });
});
