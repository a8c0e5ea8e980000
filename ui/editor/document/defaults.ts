// Fresh records with the defaults a new document starts from.
import type {
  BoxCenterpiece,
  BoxText,
  CollageDocument,
  DocPhoto,
  PageSettings,
  PhotoMeta,
  StyleSettings,
} from './types';

export function defaultPage(): PageSettings {
  return { unit: 'mm', width: 210, height: 297, dpi: 300, exportQuality: 92 };
}

export function defaultStyle(): StyleSettings {
  return { spacingMm: 3, marginMm: 5, background: '#ffffff', fit: 'smart', centerScale: 0.4 };
}

export function defaultDocument(): CollageDocument {
  return {
    photos: [],
    page: defaultPage(),
    style: defaultStyle(),
    centerpiece: null,
    layout: { plan: null, assignment: [], lockedIds: [], cellShapes: 'varied' },
    colourSort: { enabled: false, axis: 'horizontal', mode: 'luminance' },
  };
}

export function defaultBox(): BoxCenterpiece {
  return {
    kind: 'box',
    aspect: 1.6,
    bg: '#ffffff',
    radius: 0.04,
    borderWidth: 0,
    borderColor: '#222222',
    padding: 0.06,
    text: null,
  };
}

export function defaultBoxText(): BoxText {
  return {
    content: 'Your text here',
    size: 0.13,
    color: '#222222',
    font: 'sans-serif',
    bold: false,
    italic: false,
    align: 'center',
  };
}

/** A document photo for a photo the backend just loaded, with a new identity. */
export function docPhotoFrom(meta: PhotoMeta, id: string = crypto.randomUUID()): DocPhoto {
  return {
    path: meta.path,
    name: meta.name,
    width: meta.width,
    height: meta.height,
    thumb: meta.thumb,
    faces: meta.faces,
    id,
    focusX: 0.5,
    focusY: 0.5,
    zoom: 1,
    manual: false,
  };
}
