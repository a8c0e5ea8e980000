// @vitest-environment jsdom
import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { project } from '../../document/store';
import RecentMenu from './RecentMenu.vue';

const openAnotherProject = vi.hoisted(() => vi.fn<(path: string) => Promise<null>>());
vi.mock('../../services/project', () => ({ openAnotherProject }));

let menu: ReturnType<typeof mount>;

beforeEach(() => {
  openAnotherProject.mockResolvedValue(null);
  project.recent = [
    { path: '/a/trip.tvq', name: 'trip.tvq' },
    { path: '/a/party.tvq', name: 'party.tvq' },
  ];
  menu = mount(RecentMenu, { attachTo: document.body });
});

afterEach(() => {
  menu.unmount();
  openAnotherProject.mockClear();
});

const toggle = () => menu.get('button[aria-label="Open recent project"]');
const focusedText = () => document.activeElement?.textContent?.trim();

async function press(key: string): Promise<void> {
  document.activeElement?.dispatchEvent(
    new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }),
  );
  await flushPromises();
}

describe('the recent list', () => {
  it('opens nothing while the keys browse it', async () => {
    (toggle().element as HTMLElement).focus();
    for (const key of ['ArrowDown', 'End', 'ArrowUp']) await press(key);
    await toggle().trigger('click');
    await flushPromises();
    expect(focusedText()).toBe('trip.tvq');
    await press('ArrowDown');
    expect(focusedText()).toBe('party.tvq');
    await press('ArrowDown');
    expect(focusedText()).toBe('trip.tvq');
    await press('Escape');
    expect(menu.find('[role="menu"]').exists()).toBe(false);
    expect(document.activeElement).toBe(toggle().element);
    expect(openAnotherProject).not.toHaveBeenCalled();
  });

  it('opens the entry chosen, closing the menu', async () => {
    (toggle().element as HTMLElement).focus();
    await toggle().trigger('click');
    await menu.findAll('[role="menuitem"]')[1].trigger('click');
    await flushPromises();
    expect(openAnotherProject).toHaveBeenCalledExactlyOnceWith('/a/party.tvq');
    expect(menu.find('[role="menu"]').exists()).toBe(false);
    expect(document.activeElement).toBe(toggle().element);
  });
});
