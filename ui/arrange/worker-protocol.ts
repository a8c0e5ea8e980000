import { arrange, arrangeCandidates } from './arrange';
import type { ArrangeInput, ArrangeResult, CandidateRange, ScoredCandidate } from './types';

/**
 * A run to search. With `range`, only those candidates of the run are tried
 * and the answer is their best with its index and score, for the page to
 * merge with the other ranges' answers.
 */
export interface ArrangeRequest {
  token: number;
  input: ArrangeInput;
  range?: CandidateRange;
}

/** After each candidate; with a range, counted within the range. */
export interface ArrangeProgressMessage {
  token: number;
  progress: { current: number; total: number };
}

/** The run's answer; `result` is always present, null when no candidate was tried. */
export interface ArrangeResultMessage {
  token: number;
  result: ArrangeResult | null;
}

/** The answer to a range; `best` is always present, null for an empty range. */
export interface ArrangeRangeMessage {
  token: number;
  best: ScoredCandidate | null;
}

export type ArrangeWorkerMessage =
  ArrangeProgressMessage | ArrangeResultMessage | ArrangeRangeMessage;

/**
 * Answers one request: a progress message after each candidate, then the
 * result (or the range's best), all carrying the request's token. Keeps no
 * state between requests; an exception propagates so that the page sees
 * the worker's error event.
 */
export function handleArrangeRequest(
  request: ArrangeRequest,
  post: (message: ArrangeWorkerMessage) => void,
): void {
  const { token, input, range } = request;
  const progress = (current: number, total: number): void =>
    post({ token, progress: { current, total } });
  if (range === undefined) post({ token, result: arrange(input, progress) });
  else post({ token, best: arrangeCandidates(input, range, progress) });
}
