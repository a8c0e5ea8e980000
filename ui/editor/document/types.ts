// The editor's records: the one document the user builds, and the page-local state beside it.
// Key order in these interfaces is the order project files write them in.
import type { CellShapes, LayoutPlan } from '../../arrange';
import type { PhotoMeta } from '../../platform';

export type { PhotoMeta };

export type FitMode = 'smart' | 'contain' | 'cover';
export type Rotation = 0 | 90 | 180 | 270;
export type LengthUnit = 'mm' | 'in' | 'px';

/** A photo of the document: the backend's description plus the page's own settings. */
export interface DocPhoto extends PhotoMeta {
  id: string;
  focusX: number;
  focusY: number;
  zoom: number;
  manual: boolean;
  fit?: FitMode;
  rotation?: Rotation;
}

export interface PageSettings {
  unit: LengthUnit;
  width: number;
  height: number;
  dpi: number;
  exportQuality: number;
  /** For a print shop, in PDF exports: the page continued beyond its trim, and crop marks. */
  bleedMm?: number;
  cropMarks?: boolean;
}

export interface StyleSettings {
  spacingMm: number;
  marginMm: number;
  background: string;
  fit: FitMode;
  centerScale: number;
}

export type FontFamily = 'sans-serif' | 'serif' | 'monospace' | 'cursive';
export type TextAlign = 'left' | 'center' | 'right';

export interface BoxText {
  content: string;
  size: number;
  color: string;
  font: FontFamily;
  bold: boolean;
  italic: boolean;
  align: TextAlign;
}

export interface PhotoCenterpiece {
  kind: 'photo';
  id: string;
}

export interface BoxCenterpiece {
  kind: 'box';
  aspect: number;
  /** A hex colour or "transparent". */
  bg: string;
  radius: number;
  borderWidth: number;
  borderColor: string;
  padding: number;
  text: BoxText | null;
}

export type Centerpiece = PhotoCenterpiece | BoxCenterpiece;

export interface LayoutState {
  plan: LayoutPlan | null;
  /** Photo id per slot; "" for a box centrepiece's slot, null where a slot has no photo. */
  assignment: (string | null)[];
  lockedIds: string[];
  /** How the next arrangement cuts the page. */
  cellShapes: CellShapes;
}

export type ColourSortAxis = 'horizontal' | 'vertical';
export type ColourSortMode = 'luminance' | 'hue';

export interface ColourSortSettings {
  enabled: boolean;
  axis: ColourSortAxis;
  mode: ColourSortMode;
}

export interface CollageDocument {
  photos: DocPhoto[];
  page: PageSettings;
  style: StyleSettings;
  centerpiece: Centerpiece | null;
  layout: LayoutState;
  colourSort: ColourSortSettings;
}

export interface ProgressInfo {
  label: string;
  current: number;
  total: number;
  detail: string;
  /** Offered as the strip's Cancel while the operation may still be stopped. */
  cancel?: () => void;
}

/** Never saved, never undone. */
export interface UiState {
  showFaces: boolean;
  progress: ProgressInfo | null;
  selectedSlot: number | null;
  unsaved: boolean;
}

export interface RecentEntry {
  path: string;
  name: string;
}

export interface ProjectState {
  path: string | null;
  recent: RecentEntry[];
}
