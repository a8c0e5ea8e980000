// A stand-in for the native program in the project tests: files, the recovery file and the
// dialogs' answers, with a log of the commands the page sent. Never part of the page.
import type { CommandArgs, CommandName } from '../../../platform';

export class FakeBackend {
  readonly files = new Map<string, string>();
  recovery: string | null = null;
  /** Photo files that exist. */
  readonly existing = new Set<string>();
  /** Folder → lower-cased file name → path, for the name search. */
  readonly folders = new Map<string, Record<string, string>>();
  readonly calls: CommandName[] = [];
  /** Commands that fail with this message instead of answering. */
  readonly failing = new Map<CommandName, string>();
  confirmAnswers: boolean[] = [];
  readonly questions: string[] = [];
  openAnswer: string | null = null;
  saveAnswer: string | null = null;
  readonly saveSuggestions: (string | undefined)[] = [];

  /** Calls that are never answered (`hold`). */
  private readonly held = new Map<CommandName | 'confirm', Promise<void>>();
  /** Whether the page has destroyed the window. */
  destroyed = false;

  /** Leaves every later call of `call` unanswered, as a disk or a user that does not answer. */
  hold(call: CommandName | 'confirm'): void {
    this.held.set(call, new Promise<void>(() => undefined));
  }

  invoke = async (command: CommandName, args: Record<string, unknown>): Promise<unknown> => {
    this.calls.push(command);
    const held = this.held.get(command);
    if (held) await held;
    const failure = this.failing.get(command);
    if (failure !== undefined) throw failure;
    switch (command) {
      case 'read_text': {
        const { path } = args as CommandArgs<'read_text'>;
        const text = this.files.get(path);
        if (text === undefined) throw `read ${path}: No such file or directory`;
        return text;
      }
      case 'save_text': {
        const { path, contents } = args as CommandArgs<'save_text'>;
        this.files.set(path, contents);
        return null;
      }
      case 'window_destroy':
        this.destroyed = true;
        return null;
      case 'read_autosave':
        return this.recovery;
      case 'write_autosave':
        this.recovery = (args as CommandArgs<'write_autosave'>).contents;
        return null;
      case 'clear_autosave':
        this.recovery = null;
        return null;
      case 'missing_paths': {
        const { paths } = args as CommandArgs<'missing_paths'>;
        return paths.filter((path) => !this.existing.has(path));
      }
      case 'find_named_files': {
        const { folder, names } = args as CommandArgs<'find_named_files'>;
        const known = this.folders.get(folder) ?? {};
        const found: Record<string, string> = {};
        for (const name of names) {
          const path = known[name.toLowerCase()];
          if (path !== undefined) found[name.toLowerCase()] = path;
        }
        return found;
      }
      default:
        throw `unexpected command ${command}`;
    }
  };

  confirm = async (text: string): Promise<boolean> => {
    this.questions.push(text);
    await (this.held.get('confirm') ?? Promise.resolve());
    return this.confirmAnswers.shift() ?? false;
  };

  openDialog = async (): Promise<string | null> => {
    await Promise.resolve();
    return this.openAnswer;
  };

  saveDialog = async (options: { defaultPath?: string }): Promise<string | null> => {
    this.saveSuggestions.push(options.defaultPath);
    await Promise.resolve();
    return this.saveAnswer;
  };
}
