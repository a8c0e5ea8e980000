// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { doc, ui } from '../../document/store';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';
import { printPage } from './print-page';

const platform = vi.hoisted(() => {
  const handlers = new Map<string, (payload: unknown) => void>();
  return {
    handlers,
    invoke: vi.fn(),
    listen: vi.fn((event: string, handler: (payload: unknown) => void) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    }),
  };
});
vi.mock('../../../platform', () => platform);

type Answers = Record<string, (args: unknown) => unknown>;

function backend(answers: Answers): void {
  platform.invoke.mockImplementation(async (command: string, args: unknown) => {
    const answer = answers[command];
    if (!answer) throw new Error(`unexpected ${command}`);
    return answer(args);
  });
}

function commands(): string[] {
  return platform.invoke.mock.calls.map(([command]) => command as string);
}

beforeEach(() => {
  vi.clearAllMocks();
  // Two 300-pixel photos in 500-pixel cells of a 96 DPI page: about 60 ppi each.
  useDocument([testPhoto('a'), testPhoto('b')], GRID_2X2, ['a', 'b']);
});

describe('printPage', () => {
  it('composes in the background with Cancel offered, then prints and confirms', async () => {
    let during: typeof ui.progress = null;
    backend({
      compose_print_page: () => {
        platform.handlers.get('export-progress')?.({ current: 1, total: 2, name: '' });
        during = ui.progress;
        return [];
      },
      print_page: () => ({ sheets: 4 }),
    });
    const messages = await printPage();
    expect(commands()).toEqual(['compose_print_page', 'print_page']);
    expect(during).toMatchObject({ label: 'Preparing the print', current: 1, total: 2 });
    expect(typeof during!.cancel).toBe('function');
    during!.cancel!();
    expect(commands()).toContain('cancel_print_page');
    expect(messages).toEqual(['Sent 4 sheets to the printer.', '2 photos print below 150 ppi']);
    expect(ui.progress).toBeNull();
    expect(platform.handlers.size).toBe(0);
  });

  it('sends no job once the composition was cancelled', async () => {
    backend({ compose_print_page: () => null });
    expect(await printPage()).toEqual([]);
    expect(commands()).toEqual(['compose_print_page']);
    expect(ui.progress).toBeNull();
  });

  it.each([
    { name: 'a cancelled dialog says nothing', print: () => null, messages: [] },
    {
      name: 'an error of the print system goes to the banner',
      print: () => {
        throw 'Error printing: the printer is out of paper';
      },
      messages: ['Error printing: the printer is out of paper'],
    },
  ])('$name', async ({ print, messages }) => {
    backend({ compose_print_page: () => [], print_page: print });
    expect(await printPage()).toEqual(messages);
  });

  it('refuses an invalid page before composing anything', async () => {
    doc.page.bleedMm = 11;
    expect(await printPage()).toEqual(['Bleed must be between 0 and 10 mm.']);
    expect(platform.invoke).not.toHaveBeenCalled();
  });
});
