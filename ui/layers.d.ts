// The types of layers.js, which ESLint's configuration (plain JavaScript) imports.
import type { Linter } from 'eslint';

export declare const layerRules: Linter.Config[];
