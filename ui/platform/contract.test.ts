// Holds the page's command and event tables against the backend's source: the command table file,
// the functions its rows name, and every event the backend emits. A command added, renamed or
// given another argument on one side only fails here instead of at run time in the window.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { COMMAND_TABLE, EVENT_NAMES } from './contract';

const BACKEND = join(import.meta.dirname, '../../backend');

/** Every C++ source file under the backend, tests left out (they emit and call freely). */
function backendSources(folder = BACKEND): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'tests' ? [] : backendSources(path);
    return /\.(cpp|h)$/.test(entry.name) && !/_test\.cpp$/.test(entry.name) ? [path] : [];
  });
}

const sources = new Map(backendSources().map((path) => [path, readFileSync(path, 'utf8')]));

/** The text of a function's body, from its definition in `texts` (anywhere in the backend). */
function bodyOf(functionName: string, texts: Iterable<string> = sources.values()): string {
  const definition = new RegExp(`\\b${functionName}\\s*\\([^;{]*\\)\\s*\\{`);
  for (const text of texts) {
    const match = definition.exec(text);
    if (!match) continue;
    let depth = 0;
    for (let at = match.index + match[0].length - 1; at < text.length; at++) {
      if (text[at] === '{') depth++;
      if (text[at] === '}' && --depth === 0) return text.slice(match.index, at + 1);
    }
  }
  throw new Error(`no definition of ${functionName} in the backend`);
}

interface BackendCommand {
  args: string[];
  bytes: boolean;
}

/** Argument keys a parser reads (`args.strings("paths")`, `read_export_spec(args, "spec")`). */
function commandFrom(code: string): BackendCommand {
  const keys = [...code.matchAll(/\bargs\s*(?:\.\s*\w+\s*\(|,)\s*"(\w+)"/g)].map((m) => m[1]);
  return { args: [...new Set(keys)].sort(), bytes: /Reply::bytes\b/.test(code) };
}

function backendCommands(): Map<string, BackendCommand> {
  const tablePath = [...sources.keys()].find((path) => path.endsWith('/command_table.cpp'));
  if (!tablePath) throw new Error('no command_table.cpp under the backend');
  let table = bodyOf('all_commands', [sources.get(tablePath) ?? '']);
  const commands = new Map<string, BackendCommand>();
  // Rows written out in the table: {"name", CommandMode::…, parser}.
  const literalRow = /\{\s*"(\w+)"\s*,\s*CommandMode::\w+\s*,\s*(\w+)\s*\}/g;
  for (const [, name, parser] of table.matchAll(literalRow)) {
    commands.set(name, commandFrom(bodyOf(parser)));
  }
  table = table.replace(literalRow, '');
  // Rows made by a module's own function, which returns {"name", CommandMode::…, …}.
  const body = table.slice(table.indexOf('{') + 1);
  for (const [, maker] of body.matchAll(/\b(\w+)\s*\(/g)) {
    if (maker === 'return') continue;
    const code = bodyOf(maker);
    const name = /\{\s*"(\w+)"\s*,\s*CommandMode::/.exec(code)?.[1];
    if (!name) throw new Error(`${maker} makes no command row`);
    commands.set(name, commandFrom(code));
  }
  return commands;
}

describe('the command and event contract', () => {
  const backend = backendCommands();

  it('names exactly the commands of the backend table', () => {
    expect(Object.keys(COMMAND_TABLE).sort()).toEqual([...backend.keys()].sort());
  });

  it.each(Object.entries(COMMAND_TABLE))('%s: same argument keys and reply form', (name, row) => {
    const command = backend.get(name);
    expect(command, `${name} is not in the backend table`).toBeDefined();
    expect([...row.args].sort()).toEqual(command?.args);
    expect(row.reply === 'bytes').toBe(command?.bytes);
  });

  it('names exactly the events the backend emits', () => {
    const emitted = new Set<string>();
    for (const text of sources.values()) {
      for (const [, name] of text.matchAll(/\bemit\s*\(\s*"([\w-]+)"/g)) emitted.add(name);
    }
    expect([...EVENT_NAMES].sort()).toEqual([...emitted].sort());
  });
});
