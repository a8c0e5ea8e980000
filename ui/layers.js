// The page's layers, enforced by ESLint the way the backend's include roots are by the compiler.
// The editor's layers lowest first: the document, then the services, then the views. A folder
// never imports a higher layer, and within its layer only the folders listed before it, so
// dependencies point one way and the folders of one layer form no circle. The arrangement
// engine and the bridge sit below the editor and never import it.
import path from 'node:path';

const EDITOR_LAYERS = [
  { root: 'document', folders: ['document'] },
  {
    root: 'services',
    folders: [
      'services/dialogs',
      'services/box-drawing',
      'services/arrange-driver',
      'services/history',
      'services/import',
      'services/export',
      'services/project',
      'services/wiring',
    ],
  },
  {
    root: 'views',
    folders: [
      'views/overlays',
      'views/help',
      'views/tray',
      'views/stage',
      'views/panels',
      'views/shortcuts',
      'views/frame',
    ],
  },
];

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function restricted(patterns) {
  return { 'no-restricted-imports': ['error', { patterns }] };
}

/** Forbids the folder's files every import of the targets or of anything in them. */
function folderRule(folder, targets) {
  return {
    name: `tavolux/layers/${folder}`,
    files: [`editor/${folder}/**`],
    rules: restricted(
      targets.map((target) => ({
        regex: `^${escaped(path.posix.relative(folder, target))}(/|$)`,
        message: `editor/${folder} sits below editor/${target} and must not import it.`,
      })),
    ),
  };
}

export const layerRules = [
  ...EDITOR_LAYERS.flatMap(({ folders }, level) => {
    const higherLayers = EDITOR_LAYERS.slice(level + 1).map(({ root }) => root);
    return folders.map((folder, at) =>
      folderRule(folder, [...higherLayers, ...folders.slice(at + 1)]),
    );
  }),
  {
    name: 'tavolux/layers/below-the-editor',
    files: ['arrange/**', 'platform/**'],
    rules: restricted([
      {
        regex: '^(\\.\\./)+editor(/|$)',
        message: 'The arrangement engine and the bridge sit below the editor.',
      },
    ]),
  },
];
