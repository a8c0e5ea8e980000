// Holds the page's typed contract against the program's own: the build has the program print its
// table of commands, events and shared rules into build/command-table.json. A command added,
// renamed, moved to another thread or given another argument on one side only fails here instead
// of at run time in the window.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { COMMAND_TABLE, EVENT_NAMES, IMAGE_EXTENSIONS, OUTPUT_LIMITS } from './contract';

const TABLE_FILE = join(import.meta.dirname, '../../build/command-table.json');

interface ProgramArgument {
  name: string;
  type: string;
  optional: boolean;
}

interface ProgramTable {
  commands: { name: string; mode: string; reply: string; args: ProgramArgument[] }[];
  events: string[];
  imageExtensions: string[];
  outputLimits: { maxSide: number; maxArea: number; maxDpi: number };
}

function programTable(): ProgramTable {
  if (!existsSync(TABLE_FILE)) {
    throw new Error(
      `${TABLE_FILE} is missing: build first (scripts/setup, or cmake --build build)`,
    );
  }
  return JSON.parse(readFileSync(TABLE_FILE, 'utf8')) as ProgramTable;
}

describe('the command and event contract', () => {
  const program = programTable();
  const commands = new Map(program.commands.map((command) => [command.name, command]));

  it('names exactly the commands of the program', () => {
    expect(Object.keys(COMMAND_TABLE).sort()).toEqual([...commands.keys()].sort());
  });

  it.each(Object.entries(COMMAND_TABLE))('%s: same mode, reply form and arguments', (name, row) => {
    const command = commands.get(name);
    expect(command, `${name} is not in the program's table`).toBeDefined();
    const args = Object.fromEntries(
      (command?.args ?? []).map((arg) => [arg.name, arg.type + (arg.optional ? '?' : '')]),
    );
    expect({ mode: row.mode, reply: row.reply, args: row.args }).toEqual({
      mode: command?.mode,
      reply: command?.reply,
      args,
    });
  });

  it('names exactly the events the program sends', () => {
    expect([...EVENT_NAMES].sort()).toEqual([...program.events].sort());
  });

  it('takes the same image files and output limits as the program', () => {
    expect(IMAGE_EXTENSIONS).toEqual(program.imageExtensions);
    expect(OUTPUT_LIMITS).toEqual(program.outputLimits);
  });
});
