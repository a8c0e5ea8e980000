import { defineConfig } from 'vitest/config';
import vue from '@vitejs/plugin-vue';

export default defineConfig({
  plugins: [vue()],
  // Every component uses <script setup>: the Options API's support is left out of Vue, which
  // makes the page's bundle smaller and each component's mount shorter.
  define: { __VUE_OPTIONS_API__: 'false', __VUE_PROD_DEVTOOLS__: 'false' },
  // Served from the program's own URL scheme at the origin's root.
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The web view is a current WebKit; no legacy transforms.
    target: 'es2022',
    assetsInlineLimit: 0,
  },
  worker: { format: 'es' },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'page',
          // Most of the page's logic needs no DOM, and setting one up costs each test file about
          // two seconds: files that use one ask for it with `// @vitest-environment jsdom`.
          environment: 'node',
          include: ['**/*.test.ts'],
          exclude: ['arrange/**', 'node_modules/**', 'dist/**'],
        },
      },
      {
        extends: true,
        // The arrangement engine is plain computation, shared with the layout worker.
        test: { name: 'arrange', environment: 'node', include: ['arrange/**/*.test.ts'] },
      },
    ],
  },
});
