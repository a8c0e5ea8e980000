// Putting a project's text into the live document.
import { requestArrangement } from '../../document/arrange-requests';
import { doc, replaceDocument } from '../../document/store';
import { readProject } from './read-project';

/**
 * Replaces the document with the project the text describes; throws NotAProjectError, leaving
 * the document alone, when the text is no project. The stored arrangement is used as it is; only
 * a project whose plan was missing or damaged is arranged afresh.
 */
export function loadProjectText(text: string): void {
  const next = readProject(text, doc);
  replaceDocument(next);
  const hasContent = next.photos.length > 0 || next.centerpiece?.kind === 'box';
  if (hasContent && next.layout.plan === null) requestArrangement();
}
