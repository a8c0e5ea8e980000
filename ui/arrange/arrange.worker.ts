// Module worker entry of the layout search: one arrangement run per message.
import {
  handleArrangeRequest,
  type ArrangeRequest,
  type ArrangeWorkerMessage,
} from './worker-protocol';

interface WorkerScope {
  onmessage: ((event: MessageEvent<ArrangeRequest>) => void) | null;
  postMessage(message: ArrangeWorkerMessage): void;
}

const scope = self as unknown as WorkerScope;
scope.onmessage = (event) =>
  handleArrangeRequest(event.data, (message) => scope.postMessage(message));
