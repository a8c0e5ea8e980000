// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { ExportSpec } from './contract';

type Bridge = typeof import('./bridge');

interface Posted {
  handler: string;
  message: Record<string, unknown>;
}

/** A stand-in for the program's message handlers: records calls, answers from `replies`. */
function fakeNative(replies: (posted: Posted) => unknown) {
  const posted: Posted[] = [];
  const handler = (name: string) => ({
    postMessage: vi.fn(async (text: string) => {
      const entry = { handler: name, message: JSON.parse(text) as Record<string, unknown> };
      posted.push(entry);
      return replies(entry);
    }),
  });
  window.webkit = { messageHandlers: { tavolux: handler('tavolux') } };
  return posted;
}

function emit(event: string, payload: unknown = null): void {
  window.__tavoluxReceive?.([{ event, payload }]);
}

let bridge: Bridge;

const smallSpec: ExportSpec = { width: 10, height: 5, background: '#fff', dpi: 96, cells: [] };

beforeEach(async () => {
  vi.resetModules();
  bridge = await import('./bridge');
});

afterEach(() => {
  delete window.webkit;
  vi.unstubAllGlobals();
});

describe('invoke over the message handler', () => {
  it('sends the command with its arguments as JSON text and parses the JSON reply in order', async () => {
    const posted = fakeNative(() => '{"loaded":[],"errors":["x"],"a":1}');
    const result = await bridge.invoke('load_images', { paths: ['/a b.jpg'] });
    expect(posted).toEqual([
      { handler: 'tavolux', message: { command: 'load_images', args: { paths: ['/a b.jpg'] } } },
    ]);
    expect(Object.keys(result)).toEqual(['loaded', 'errors', 'a']);
  });

  it('sends an empty object when a command takes no arguments and resolves null for no result', async () => {
    const posted = fakeNative(() => 'null');
    await expect(bridge.invoke('clear_autosave')).resolves.toBeNull();
    expect(posted[0].message).toEqual({ command: 'clear_autosave', args: {} });
  });

  it.each([
    ['an Error from the web view', new Error('read autosave: Permission denied')],
    ['a bare string', 'read autosave: Permission denied'],
  ])('rejects with the plain message when the program answers with %s', async (_, failure) => {
    fakeNative(() => Promise.reject(failure));
    await expect(bridge.invoke('read_autosave')).rejects.toBe('read autosave: Permission denied');
  });

  it('passes a command the table lacks to the program, which rejects it', async () => {
    const posted = fakeNative(() => Promise.reject('unknown command "no_such_command"'));
    const call = (bridge.invoke as (command: string) => Promise<unknown>)('no_such_command');
    await expect(call).rejects.toBe('unknown command "no_such_command"');
    expect(posted[0].message).toEqual({ command: 'no_such_command', args: {} });
  });

  it('rejects with a message when the page runs outside the program', async () => {
    await expect(bridge.invoke('read_autosave')).rejects.toBeTypeOf('string');
  });
});

describe('invoke for commands that reply with bytes', () => {
  it('posts the arguments to the command URL and resolves to the exact bytes', async () => {
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 255]);
    const fetchMock = vi.fn(
      async () => new Response(bytes, { headers: { 'Content-Type': 'image/png' } }),
    );
    vi.stubGlobal('fetch', fetchMock);
    const posted = fakeNative(() => 'null');

    const result = await bridge.invoke('preview_collage', { spec: smallSpec });

    expect(result).toBeInstanceOf(Uint8Array);
    expect([...result]).toEqual([...bytes]);
    expect(posted).toEqual([]);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('/__command/preview_collage');
    expect(init.method).toBe('POST');
    expect(JSON.parse(init.body as string)).toEqual({ spec: smallSpec });
  });

  it('rejects with the response text when the command fails', async () => {
    vi.stubGlobal(
      'fetch',
      async () => new Response('export: page is 0 × 0 pixels', { status: 422 }),
    );
    await expect(bridge.invoke('preview_collage', { spec: smallSpec })).rejects.toBe(
      'export: page is 0 × 0 pixels',
    );
  });
});

describe('events', () => {
  it('delivers every event of a batch in order to its listeners until they unsubscribe', () => {
    const seen: unknown[] = [];
    const unlisten = bridge.listen('import-progress', (p) => seen.push(p));
    bridge.listen('export-progress', () => seen.push('wrong event'));
    window.__tavoluxReceive?.([
      { event: 'import-progress', payload: { current: 2, total: 3, name: 'b.jpg' } },
      { event: 'import-progress', payload: { current: 1, total: 3, name: 'a.jpg' } },
    ]);
    unlisten();
    emit('import-progress', { current: 3, total: 3, name: 'c.jpg' });
    expect(seen).toEqual([
      { current: 2, total: 3, name: 'b.jpg' },
      { current: 1, total: 3, name: 'a.jpg' },
    ]);
  });

  it('still reaches the other listeners when one throws', () => {
    const thrown: unknown[] = [];
    vi.stubGlobal('queueMicrotask', (task: () => void) => {
      try {
        task();
      } catch (error) {
        thrown.push(error);
      }
    });
    const seen: string[] = [];
    bridge.listen('drag-leave', () => {
      throw new Error('listener broke');
    });
    bridge.listen('drag-leave', () => seen.push('second'));
    emit('drag-leave');
    expect(seen).toEqual(['second']);
    expect(thrown).toHaveLength(1);
  });

  it('turns the drag notices into typed drag events', () => {
    const seen: unknown[] = [];
    const stop = bridge.onDragDropEvent((e) => seen.push(e));
    emit('drag-enter', { paths: ['/p/a.jpg'] });
    emit('drag-over');
    emit('drag-leave');
    emit('drag-drop', { paths: ['/p/a.jpg', '/p/dir'] });
    stop();
    emit('drag-leave');
    expect(seen).toEqual([
      { type: 'enter', paths: ['/p/a.jpg'] },
      { type: 'over' },
      { type: 'leave' },
      { type: 'drop', paths: ['/p/a.jpg', '/p/dir'] },
    ]);
  });
});

describe('close requests', () => {
  const guardCalls = (posted: Posted[]) =>
    posted.map((p) => p.message).filter((m) => String(m.command).startsWith('close_'));

  it('turns the guard on with the first handler and off after the last', async () => {
    const posted = fakeNative(() => 'null');
    const first = await bridge.onCloseRequested(() => undefined);
    const second = await bridge.onCloseRequested(() => undefined);
    first();
    second();
    await vi.waitFor(() => expect(guardCalls(posted)).toHaveLength(2));
    expect(guardCalls(posted)).toEqual([
      { command: 'close_guard', args: { enabled: true } },
      { command: 'close_guard', args: { enabled: false } },
    ]);
  });

  it.each([
    ['lets the window close when no handler prevents it', false, true],
    ['holds the window when a handler prevents it', true, false],
  ])('%s', async (_, prevent, close) => {
    const posted = fakeNative(() => 'null');
    let finished = false;
    await bridge.onCloseRequested(async (event) => {
      await Promise.resolve();
      if (prevent) event.preventDefault();
      finished = true;
    });
    emit('close-requested');
    await vi.waitFor(() => expect(guardCalls(posted)).toHaveLength(2));
    expect(finished).toBe(true);
    expect(guardCalls(posted)[1]).toEqual({ command: 'close_answer', args: { close } });
  });

  it('rejects and keeps no handler when the program refuses the guard', async () => {
    const posted = fakeNative(() => Promise.reject(new Error('no window')));
    await expect(bridge.onCloseRequested(() => undefined)).rejects.toBe('no window');
    await expect(bridge.onCloseRequested(() => undefined)).rejects.toBe('no window');
    expect(guardCalls(posted)).toHaveLength(2);
  });
});

describe("dialogs and the window's services", () => {
  it.each([
    ['one file', { multiple: false }, ['/a.tvq'], '/a.tvq'],
    ['several files', { multiple: true }, ['/a.jpg', '/b.jpg'], ['/a.jpg', '/b.jpg']],
    ['a cancelled choice', { directory: true }, null, null],
  ])('open dialog returns %s', async (_, options, reply, expected) => {
    const posted = fakeNative(() => JSON.stringify(reply));
    await expect(bridge.openDialog(options)).resolves.toEqual(expected);
    expect(posted[0].message).toEqual({ command: 'dialog_open', args: options });
  });

  it.each([
    ['message', 'ok'],
    ['ask', 'yesNo'],
    ['confirm', 'okCancel'],
  ] as const)(
    '%s asks for a native dialog titled Tavolux with %s buttons',
    async (name, buttons) => {
      const posted = fakeNative(() => 'true');
      await bridge[name]('Close anyway?');
      expect(posted[0].message).toEqual({
        command: 'dialog_message',
        args: { text: 'Close anyway?', buttons, title: 'Tavolux', kind: 'info' },
      });
    },
  );

  it('asks the program to show a written file in its folder and rejects with its message', async () => {
    const posted = fakeNative(() => Promise.reject(new Error('show in folder: no file manager')));
    await expect(bridge.showInFolder('/home/ana/out.png')).rejects.toBe(
      'show in folder: no file manager',
    );
    expect(posted[0].message).toEqual({
      command: 'show_in_folder',
      args: { path: '/home/ana/out.png' },
    });
  });

  it('follows the desktop theme on the root element, later changes winning', async () => {
    fakeNative(() => '"dark"');
    const root = document.createElement('div');
    const stop = bridge.followSystemTheme(root);
    await vi.waitFor(() => expect(root.dataset.systemTheme).toBe('dark'));
    emit('system-theme-changed', 'light');
    expect(root.dataset.systemTheme).toBe('light');
    stop();
    emit('system-theme-changed', 'dark');
    expect(root.dataset.systemTheme).toBe('light');
  });
});
