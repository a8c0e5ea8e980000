// Finding and working a sidebar panel's labelled controls in component tests, as a user reads
// and moves them.
import type { DOMWrapper, VueWrapper } from '@vue/test-utils';

/** The text of the label above the control: "Spacing, 3 mm". */
export function labelOf(control: DOMWrapper<Element>): string {
  return control.element.closest('.field')?.querySelector(':scope > span')?.textContent ?? '';
}

/** The control of the field whose label starts with `label`. */
export function fieldControl<T extends Element>(
  wrapper: VueWrapper,
  selector: string,
  label: string,
): DOMWrapper<T> {
  const found = wrapper
    .findAll<T>(`.field > ${selector}`)
    .filter((control) => labelOf(control).startsWith(label));
  if (found.length !== 1) throw new Error(`${found.length} fields labelled "${label}"`);
  return found[0];
}

/** The slider whose label starts with `label`. */
export function slider(wrapper: VueWrapper, label: string): DOMWrapper<HTMLInputElement> {
  return fieldControl<HTMLInputElement>(wrapper, 'input[type="range"]', label);
}

/** Moves a slider to `value` as a drag does; `release` ends the drag. */
export async function slide(
  slider: DOMWrapper<HTMLInputElement>,
  value: number,
  release = true,
): Promise<void> {
  slider.element.value = String(value);
  await slider.trigger('input');
  if (release) await slider.trigger('change');
}

/** Picks the option showing `text` in a drop-down. */
export async function pick(select: DOMWrapper<HTMLSelectElement>, text: string): Promise<void> {
  const option = select.findAll('option').find((o) => o.text() === text);
  if (!option) throw new Error(`no option "${text}"`);
  await select.setValue(option.element.value);
}

/** The labels of the active buttons of a segmented control. */
export function activeChoice(group: Pick<DOMWrapper<Element>, 'findAll'>): string[] {
  return group.findAll('button.active').map((button) => button.text());
}
