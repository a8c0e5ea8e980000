// Once the editor is on screen, an error that escapes every handler goes to the banner: the user
// keeps the document in view. Before that, the start-up error screen of index.html shows it.
import type { App } from 'vue';
import { errorMessage, showMessages } from '../../document/banner';

declare global {
  interface Window {
    /** When set, the start-up error screen hands uncaught errors here instead of showing. */
    __tavoluxUncaught?: (error: unknown) => void;
  }
}

function report(error: unknown): void {
  showMessages([errorMessage(error)]);
}

/** Sends uncaught errors, the page's own and those inside Vue, to the banner. Returns the undo. */
export function reportUncaughtErrorsInBanner(app: App): () => void {
  const previousVueHandler = app.config.errorHandler;
  window.__tavoluxUncaught = report;
  app.config.errorHandler = report;
  return () => {
    delete window.__tavoluxUncaught;
    app.config.errorHandler = previousVueHandler;
  };
}
