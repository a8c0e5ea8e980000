// A fresh start for the project tests; never part of the page.
import { defaultDocument } from '../../document/defaults';
import { project, replaceDocument } from '../../document/store';
import { resetHistory } from '../history';
import type { FakeBackend } from './fake-backend';
import { freshBackend } from './fake-platform';
import { markSaved } from './saved-state';

/**
 * A new, saved, unnamed project with the default document, no recent list and no history, and a
 * new fake backend behind the platform calls, which it returns.
 */
export function startAfresh(): FakeBackend {
  localStorage.clear();
  replaceDocument(defaultDocument());
  project.path = null;
  project.recent = [];
  markSaved();
  resetHistory();
  return freshBackend();
}
