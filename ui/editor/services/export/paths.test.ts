// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { project } from '../../document/store';
import { EXPORT_DIR_KEY, defaultExportPath, exportFormatFor, rememberExportDir } from './paths';

beforeEach(() => {
  localStorage.clear();
  project.path = null;
});

describe('defaultExportPath', () => {
  it.each([
    { path: null, folder: null, expected: 'collage.png' },
    {
      path: '/home/ann/Alps.TVQ',
      folder: '/home/ann/Exports',
      expected: '/home/ann/Exports/Alps.png',
    },
    { path: '/home/ann/Alps.tvq', folder: null, expected: 'Alps.png' },
    { path: 'C:\\Users\\ann\\Trip.tvq', folder: null, expected: 'Trip.png' },
    { path: '/home/ann/.tvq', folder: null, expected: 'collage.png' },
    { path: '/home/ann/notes.tvq.bak', folder: null, expected: 'notes.tvq.bak.png' },
    { path: '/home/ann/', folder: null, expected: 'collage.png' },
  ])('suggests $expected for $path', ({ path, folder, expected }) => {
    project.path = path;
    if (folder) localStorage.setItem(EXPORT_DIR_KEY, folder);
    expect(defaultExportPath()).toBe(expected);
  });
});

describe('rememberExportDir', () => {
  it.each([
    { chosen: '/home/ann/out/page.png', stored: '/home/ann/out' },
    { chosen: 'D:\\out\\page.png', stored: 'D:\\out' },
    { chosen: '/page.png', stored: null },
    { chosen: 'page.png', stored: null },
  ])('remembers the folder of $chosen', ({ chosen, stored }) => {
    rememberExportDir(chosen);
    expect(localStorage.getItem(EXPORT_DIR_KEY)).toBe(stored);
  });
});

describe('exportFormatFor', () => {
  it.each([
    ['/a/page.png', 'png'],
    ['/a/page.JPG', 'jpeg'],
    ['/a/page.jpeg', 'jpeg'],
    ['/a/page.WebP', 'webp'],
    ['/a/page.pdf', 'pdf'],
    ['/a/page.tiff', 'png'],
    ['/a/page', 'png'],
    ['/a.folder/page', 'png'],
    ['/a/page.pdf.', 'png'],
  ])('%s is written as %s', (path, format) => {
    expect(exportFormatFor(path)).toBe(format);
  });
});
