// The editor's layer rule, on files at the top of their layer's folder and nested deeper in it.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';
import { describe, expect, test } from 'vitest';
import { layerRules } from './layers.js';

const PAGE_ROOT = path.dirname(fileURLToPath(import.meta.url));
// The layer rule alone, on TypeScript files as the page's configuration lints them (the snippets
// below are plain JavaScript, which ESLint's own parser reads).
const eslint = new ESLint({
  cwd: PAGE_ROOT,
  overrideConfigFile: true,
  overrideConfig: [{ files: ['**/*.ts'] }, ...layerRules],
});

/** The layer rule's messages for `code` as the file `file` (relative to the page's root). */
async function verdict(file: string, code: string): Promise<string[]> {
  const results = await eslint.lintText(code, { filePath: path.join(PAGE_ROOT, file) });
  return results.flatMap((result) => result.messages.map((message) => message.message));
}

const VIEWS_ABOVE_HISTORY =
  'editor/services/history sits below editor/views and must not import it.';
const IMPORT_AFTER_HISTORY =
  'editor/services/history sits below editor/services/import and must not import it.';
const BELOW_THE_EDITOR = 'The arrangement engine and the bridge sit below the editor.';

describe('the layer rule', () => {
  const cases: [string, string, string, string[]][] = [
    [
      'a higher layer, from the top of the folder',
      'editor/services/history/snapshots.ts',
      "import { x } from '../../views/stage/draw';",
      [VIEWS_ABOVE_HISTORY],
    ],
    [
      'a higher layer, from two folders further down',
      'editor/services/history/undo/steps/snapshots.ts',
      "import { x } from '../../../../views/stage/draw';",
      [VIEWS_ABOVE_HISTORY],
    ],
    [
      'a folder listed later in the same layer, from further down',
      'editor/services/history/undo/snapshots.ts',
      "import { x } from '../../import/queue';",
      [IMPORT_AFTER_HISTORY],
    ],
    [
      'a re-export and a dynamic import of a higher layer, from further down',
      'editor/services/history/undo/snapshots.ts',
      "export * from '../../../views/tray';\nconst tray = () => import('../../../views/tray');",
      [VIEWS_ABOVE_HISTORY, VIEWS_ABOVE_HISTORY],
    ],
    [
      'a lower layer, from further down',
      'editor/views/stage/gestures/pan.ts',
      "import { x } from '../../../../document/store';\nimport { y } from '../../../services/history';",
      [],
    ],
    [
      'a subfolder of its own that shares a higher layer’s name',
      'editor/services/history/undo/snapshots.ts',
      "import { x } from '../views/list';",
      [],
    ],
    [
      'the editor, from the arrangement engine further down',
      'arrange/grid/cells.ts',
      "import { x } from '../../editor/document';",
      [BELOW_THE_EDITOR],
    ],
    [
      'the editor, from the bridge',
      'platform/bridge.ts',
      "import { x } from '../editor/document/store';",
      [BELOW_THE_EDITOR],
    ],
  ];
  test.each(cases)('%s', async (_, file, code, messages) => {
    expect(await verdict(file, code)).toEqual(messages);
  });
});
