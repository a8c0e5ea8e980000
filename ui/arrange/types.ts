/** A rectangle in page pixels (origin top-left, y downwards) or in photo fractions. */
export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** One detected face, as fractions of the upright photo's width and height. */
export interface FaceBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface LeafNode {
  kind: 'leaf';
  slot: number;
}

export interface SplitNode {
  kind: 'split';
  /** "row": `a` left of `b`; "col": `a` above `b`. */
  orient: 'row' | 'col';
  /** Share of the divided length that goes to `a`. */
  ratio: number;
  a: LayoutNode;
  b: LayoutNode;
}

export type LayoutNode = LeafNode | SplitNode;

export type BandName = 'full' | 'top' | 'bottom' | 'left' | 'right';

export interface LayoutPanel {
  tree: LayoutNode;
  band: BandName;
}

/** The resolution-free grid, stored in documents and project files in exactly this shape. */
export interface LayoutPlan {
  panels: LayoutPanel[];
  centerpiece: { aspect: number } | null;
  centerpieceSlot: number;
  slotCount: number;
}

/** Where the whole photo is drawn (page pixels); it may overhang the cell. */
export interface Framing {
  dx: number;
  dy: number;
  dw: number;
  dh: number;
}

export interface Point {
  x: number;
  y: number;
}

/** The photo fields that framing reads; document photos carry more. */
export interface FramedPhoto {
  width: number;
  height: number;
  faces: FaceBox[];
  focusX: number;
  focusY: number;
  fit?: string;
  manual?: boolean;
  zoom?: number;
}

export interface ArrangePhoto extends FramedPhoto {
  id: string;
}

export interface CenterpieceSpec {
  aspect: number;
  /** The centre photo, or null for a text box. */
  photoId: string | null;
}

export interface LockedCentre {
  id: string;
  x: number;
  y: number;
}

export type ColourAxis = 'horizontal' | 'vertical';

/** How the page is cut: "varied" cells of any shape, or "photo": each cell its photo's shape. */
export type CellShapes = 'varied' | 'photo';

export interface ArrangeInput {
  seed: number;
  candidates: number;
  photos: ArrangePhoto[];
  colourKeys: Record<string, number>;
  inner: Rect;
  spacing: number;
  centerScale: number;
  centerpiece: CenterpieceSpec | null;
  lockedIds: string[];
  lockedCentres: LockedCentre[];
  colourSort: { enabled: boolean; axis: ColourAxis };
  /** Absent means "varied". */
  cellShapes?: CellShapes;
  /**
   * The layout shown, whose locked cells a "photo" arrangement keeps as they are when the page
   * still suits them; absent: locked photos take the cell of their shape nearest where they were.
   */
  lockedLayout?: ArrangeResult;
}

/** Slot-indexed photo ids; null where a slot has no photo, "" for a text-box centre. */
export type Assignment = (string | null)[];

export interface ArrangeResult {
  plan: LayoutPlan;
  assignment: Assignment;
}

/** A slot's rectangle, or null where the plan yields none. */
export type Cell = Rect | null;

export interface ScoredAssignment {
  assignment: Assignment;
  score: number;
}

/** Consecutive candidates of one run: indices `first` to `first + count - 1`. */
export interface CandidateRange {
  first: number;
  count: number;
}

/** One candidate of a run with its index and score, as ranges report their best. */
export interface ScoredCandidate extends ArrangeResult {
  index: number;
  score: number;
}
