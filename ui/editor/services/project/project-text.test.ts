import { describe, expect, it } from 'vitest';
import { defaultDocument } from '../../document/defaults';
import { projectText } from './project-text';
import { readProject } from './read-project';
import { sampleDocument, samplePhoto } from '../../document/sample-document';

describe('project text', () => {
  it('opens again as exactly the document that was saved', () => {
    const saved = sampleDocument();
    expect(readProject(projectText(saved), defaultDocument())).toEqual(saved);
  });

  it('writes every record’s keys in the listed order, however the live records grew them', () => {
    const document = sampleDocument();
    // A record edited in place can gain its keys in any order.
    const { id, path, ...rest } = samplePhoto(9, { fit: 'cover', rotation: 180 });
    document.photos[0] = { rotation: 180, id, ...rest, path };
    document.page = { dpi: 300, exportQuality: 92, unit: 'mm', height: 297, width: 210 };

    const file = JSON.parse(projectText(document)) as Record<string, Record<string, unknown>>;
    expect(Object.keys(file)).toEqual([
      'version',
      'photos',
      'page',
      'style',
      'centerpiece',
      'layout',
      'colourSort',
    ]);
    expect(Object.keys((file.photos as unknown as object[])[0])).toEqual([
      'path',
      'name',
      'width',
      'height',
      'thumb',
      'faces',
      'id',
      'focusX',
      'focusY',
      'zoom',
      'manual',
      'fit',
      'rotation',
    ]);
    expect(Object.keys(file.page)).toEqual(['unit', 'width', 'height', 'dpi', 'exportQuality']);
    expect(Object.keys(file.style)).toEqual([
      'spacingMm',
      'marginMm',
      'background',
      'fit',
      'centerScale',
    ]);
    expect(Object.keys(file.centerpiece)).toEqual([
      'kind',
      'aspect',
      'bg',
      'radius',
      'borderWidth',
      'borderColor',
      'padding',
      'text',
    ]);
    expect(Object.keys(file.centerpiece.text as object)).toEqual([
      'content',
      'size',
      'color',
      'font',
      'bold',
      'italic',
      'align',
    ]);
    expect(Object.keys(file.layout)).toEqual(['plan', 'assignment', 'lockedIds']);
    expect(Object.keys(file.layout.plan as object)).toEqual([
      'panels',
      'centerpiece',
      'centerpieceSlot',
      'slotCount',
    ]);
    expect(Object.keys(file.colourSort)).toEqual(['enabled', 'axis', 'mode']);
  });

  it('leaves out the fit and rotation a photo does not have, and writes empty slots as null', () => {
    const document = defaultDocument();
    document.photos = [samplePhoto(1)];
    document.layout.assignment = ['id-1', undefined as unknown as null, null];
    const file = JSON.parse(projectText(document)) as {
      version: number;
      photos: object[];
      layout: { assignment: unknown[] };
    };
    expect(file.version).toBe(2);
    expect(file.photos[0]).not.toHaveProperty('fit');
    expect(file.photos[0]).not.toHaveProperty('rotation');
    expect(file.layout.assignment).toEqual(['id-1', null, null]);
  });
});
