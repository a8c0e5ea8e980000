// The page's layers, enforced by ESLint the way the backend's include roots are by the compiler.
// The editor's layers lowest first: the document, then the services, then the views. A folder
// never imports a higher layer, and within its layer only the folders listed before it, so
// dependencies point one way and the folders of one layer form no circle. The arrangement
// engine and the bridge sit below the editor and never import it.
//
// Each import is resolved against the importing file's own folder, so a file gets the same verdict
// however deep it sits in its layer's folder.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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

const PAGE_ROOT = path.dirname(fileURLToPath(import.meta.url));

/** Each editor folder (as `editor/…`) with the folders it must not import and why. */
const FORBIDDEN = EDITOR_LAYERS.flatMap(({ folders }, level) => {
  const higherLayers = EDITOR_LAYERS.slice(level + 1).map(({ root }) => root);
  return folders.map((folder, at) => ({
    folder: `editor/${folder}`,
    targets: [...higherLayers, ...folders.slice(at + 1)].map((target) => ({
      folder: `editor/${target}`,
      message: `editor/${folder} sits below editor/${target} and must not import it.`,
    })),
  }));
}).concat(
  ['arrange', 'platform'].map((folder) => ({
    folder,
    targets: [
      { folder: 'editor', message: 'The arrangement engine and the bridge sit below the editor.' },
    ],
  })),
);

/** True when `file` (relative to the page's root, with slashes) is `folder` or inside it. */
function within(file, folder) {
  return file === folder || file.startsWith(`${folder}/`);
}

const layerRule = {
  meta: {
    type: 'problem',
    docs: { description: "Imports only from the importing folder's own or lower layers" },
    schema: [],
  },
  create(context) {
    const file = path.relative(PAGE_ROOT, context.filename).split(path.sep).join('/');
    const forbidden = FORBIDDEN.find(({ folder }) => within(file, folder))?.targets ?? [];
    if (forbidden.length === 0) return {};
    const check = (source) => {
      if (typeof source?.value !== 'string' || !source.value.startsWith('.')) return;
      const target = path.posix.join(path.posix.dirname(file), source.value);
      const broken = forbidden.find(({ folder }) => within(target, folder));
      if (broken) context.report({ node: source, message: broken.message });
    };
    return {
      ImportDeclaration: (node) => check(node.source),
      ExportNamedDeclaration: (node) => check(node.source),
      ExportAllDeclaration: (node) => check(node.source),
      ImportExpression: (node) => check(node.source),
    };
  },
};

export const layerRules = [
  {
    name: 'tavolux/layers',
    files: ['editor/**', 'arrange/**', 'platform/**'],
    plugins: { tavolux: { rules: { layers: layerRule } } },
    rules: { 'tavolux/layers': 'error' },
  },
];
