// The document the user builds, its page geometry and the observers that follow its changes.
export * from './types';
export * from './defaults';
export * from './store';
export * from './units';
export * from './page-geometry';
export * from './presets';
export * from './observers';
