// ESLint for the page: Vue's error-prevention rules and typescript-eslint's recommended rules with
// type information (floating promises and promises passed where a plain callback is expected are
// the faults most likely in a page that talks to the backend asynchronously). Formatting is left to
// Prettier.
import pluginVue from 'eslint-plugin-vue';
import { vueTsConfigs, withVueTs } from '@vue/eslint-config-typescript';
import skipFormatting from '@vue/eslint-config-prettier/skip-formatting';
import { layerRules } from './layers.js';

export default withVueTs(
  { rootDir: import.meta.dirname },
  { name: 'tavolux/ignored', ignores: ['dist/**', 'coverage/**'] },
  pluginVue.configs['flat/essential'],
  vueTsConfigs.recommendedTypeChecked,
  {
    name: 'tavolux/rules',
    rules: {
      // Backend failures reach the page as plain message strings, and page operations pass them
      // on as such: throwing and rejecting with a string is the contract, not a slip.
      '@typescript-eslint/only-throw-error': 'off',
      '@typescript-eslint/prefer-promise-reject-errors': 'off',
      // An async function without await (a stand-in for a backend command in a test) is harmless.
      '@typescript-eslint/require-await': 'off',
    },
  },
  ...layerRules,
  skipFormatting,
);
