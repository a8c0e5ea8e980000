// The page's one way to the native program. Every other module imports backend calls, events,
// dialogs and the records that travel with them from here.
export * from './contract';
export * from './bridge';
export { openLinksInBrowser } from './link-opener';
