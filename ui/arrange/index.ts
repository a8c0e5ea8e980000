// The arrangement engine: plans, framing and the candidate search.
export * from './types';
export { mulberry32, type Random } from './random';
export {
  apportionSlots,
  bandsAround,
  buildSlicingTree,
  centreRect,
  layoutTree,
  makeCenterpiecePlan,
  makePlainPlan,
  planRects,
  renumberSlots,
  type Bands,
} from './plan';
export {
  MAX_ZOOM,
  aspectPenalty,
  faceCoverage,
  faceUnion,
  focusForFit,
  frameForFit,
  framePhoto,
  padFace,
  placeImage,
} from './framing';
export { solveAssignment } from './hungarian';
export { refitForTurn } from './turn-refit';
export {
  assignByColour,
  assignByCost,
  assignWithLocks,
  nearestFreeCell,
  type LockedCentres,
} from './assign';
export {
  arrange,
  arrangeCandidates,
  bestCandidate,
  splitCandidates,
  type ArrangeProgress,
} from './arrange';
export type {
  ArrangeProgressMessage,
  ArrangeRangeMessage,
  ArrangeRequest,
  ArrangeResultMessage,
  ArrangeWorkerMessage,
} from './worker-protocol';
