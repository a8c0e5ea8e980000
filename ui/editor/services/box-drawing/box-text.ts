// The centre box's text: wrapped to the text area and shrunk until it fits.
import type { BoxText } from '../../document/types';
import type { Rect } from '../../../arrange';

/** What measuring needs of a 2D context. */
export type MeasuringContext = Pick<CanvasRenderingContext2D, 'font' | 'measureText'>;

/** What drawing the text needs of a 2D context. */
export type TextContext = MeasuringContext &
  Pick<CanvasRenderingContext2D, 'fillStyle' | 'textAlign' | 'textBaseline' | 'fillText'>;

const LINE_HEIGHT = 1.25;
const SHRINK_STEP = 0.94;
/** The smallest size tried, as a share of the text area's height. */
const SMALLEST_SIZE = 0.025;

/** The canvas font for the text at `size` px, e.g. "italic 700 31.2px serif". */
export function boxFont(text: BoxText, size: number): string {
  return `${text.italic ? 'italic ' : ''}${text.bold ? '700 ' : '400 '}${size}px ${text.font}`;
}

function widthOf(context: MeasuringContext, text: string): number {
  return context.measureText(text).width;
}

/** Cuts a word wider than the line into pieces that fit, between whole characters. */
function splitLongWord(context: MeasuringContext, word: string, width: number): string[] {
  if (widthOf(context, word) <= width) return [word];
  const pieces: string[] = [];
  let piece = '';
  for (const char of word) {
    if (piece !== '' && widthOf(context, piece + char) > width) {
      pieces.push(piece);
      piece = char;
    } else {
      piece += char;
    }
  }
  pieces.push(piece);
  return pieces;
}

/**
 * Breaks the content into lines no wider than `width` in the context's current font: at line
 * feeds, then greedily between words; runs of spaces become one space.
 */
export function wrapText(context: MeasuringContext, content: string, width: number): string[] {
  const lines: string[] = [];
  for (const paragraph of content.split('\n')) {
    let line = '';
    for (const word of paragraph.split(/ +/)) {
      for (const piece of splitLongWord(context, word, width)) {
        const candidate = line === '' ? piece : `${line} ${piece}`;
        if (line !== '' && widthOf(context, candidate) > width) {
          lines.push(line);
          line = piece;
        } else {
          line = candidate;
        }
      }
    }
    lines.push(line);
  }
  return lines;
}

/** Draws the text centred in the area at the largest size, from its own size down, that fits. */
export function drawBoxText(context: TextContext, text: BoxText, area: Rect): void {
  if (text.content.trim() === '') return;
  let size = Math.max(1, text.size * area.h);
  const smallest = Math.max(1, area.h * SMALLEST_SIZE);
  let lines: string[] = [];
  let lineHeight = 0;
  while (size >= smallest) {
    context.font = boxFont(text, size);
    lines = wrapText(context, text.content, area.w);
    lineHeight = size * LINE_HEIGHT;
    if (lines.length * lineHeight <= area.h) break;
    size *= SHRINK_STEP;
  }
  if (lines.length === 0) return;
  context.font = boxFont(text, size);
  context.fillStyle = text.color;
  context.textAlign = text.align;
  context.textBaseline = 'alphabetic';
  const anchor =
    text.align === 'left' ? area.x : text.align === 'right' ? area.x + area.w : area.x + area.w / 2;
  let baseline = area.y + (area.h - lines.length * lineHeight) / 2 + size;
  for (const line of lines) {
    context.fillText(line, anchor, baseline);
    baseline += lineHeight;
  }
}
