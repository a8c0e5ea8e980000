import { arrange } from './arrange';
import type { ArrangeInput, ArrangeResult } from './types';

export interface ArrangeRequest {
  token: number;
  input: ArrangeInput;
}

export interface ArrangeProgressMessage {
  token: number;
  progress: { current: number; total: number };
}

/** The run's answer; `result` is always present, null when no candidate was tried. */
export interface ArrangeResultMessage {
  token: number;
  result: ArrangeResult | null;
}

export type ArrangeWorkerMessage = ArrangeProgressMessage | ArrangeResultMessage;

/**
 * Answers one request: a progress message after each candidate, then the
 * result, all carrying the request's token. Keeps no state between requests;
 * an exception propagates so that the page sees the worker's error event.
 */
export function handleArrangeRequest(
  request: ArrangeRequest,
  post: (message: ArrangeWorkerMessage) => void,
): void {
  const { token, input } = request;
  const result = arrange(input, (current, total) => post({ token, progress: { current, total } }));
  post({ token, result });
}
