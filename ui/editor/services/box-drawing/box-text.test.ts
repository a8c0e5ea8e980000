import { describe, expect, it } from 'vitest';
import { defaultBoxText } from '../../document/defaults';
import type { BoxText } from '../../document/types';
import { boxFont, drawBoxText, wrapText, type TextContext } from './box-text';

/**
 * A context whose text is `size` × 0.5 px wide per character, `size` read from its font, and
 * which records what is drawn.
 */
function fakeContext() {
  const drawn: { text: string; x: number; y: number; font: string }[] = [];
  const context = {
    font: '400 10px sans-serif',
    fillStyle: '',
    textAlign: 'start',
    textBaseline: 'top',
    measureText(text: string) {
      const size = Number(/([\d.]+)px/.exec(this.font)![1]);
      return { width: [...text].length * size * 0.5 } as TextMetrics;
    },
    fillText(text: string, x: number, y: number) {
      drawn.push({ text, x, y, font: this.font });
    },
  };
  return { context: context as unknown as TextContext, drawn };
}

const text = (extra: Partial<BoxText>): BoxText => ({ ...defaultBoxText(), ...extra });

describe('wrapText', () => {
  // At 10 px each character is 5 px wide: a 50 px line holds ten characters.
  it.each([
    { content: 'one two three', lines: ['one two', 'three'] },
    { content: 'one   two', lines: ['one two'] },
    { content: '   lead', lines: ['lead'] },
    { content: 'tail ', lines: ['tail '] },
    { content: 'a\n\nb', lines: ['a', '', 'b'] },
    { content: 'abcdefghijklmnopqrstuvwxy', lines: ['abcdefghij', 'klmnopqrst', 'uvwxy'] },
    { content: 'hi abcdefghijklm', lines: ['hi', 'abcdefghij', 'klm'] },
    { content: '😀😀😀😀😀😀😀😀😀😀😀😀', lines: ['😀'.repeat(10), '😀😀'] },
    { content: 'exactly10c fits', lines: ['exactly10c', 'fits'] },
  ])('wraps $content', ({ content, lines }) => {
    const { context } = fakeContext();
    expect(wrapText(context, content, 50)).toEqual(lines);
  });
});

describe('drawBoxText', () => {
  const area = { x: 10, y: 20, w: 200, h: 100 };

  it('writes the font as style, weight, unrounded size and family', () => {
    expect(boxFont(text({ italic: true, bold: true, font: 'serif' }), 31.2)).toBe(
      'italic 700 31.2px serif',
    );
    expect(boxFont(text({}), 12)).toBe('400 12px sans-serif');
  });

  it('draws a short text at its own size, centred as a block', () => {
    const { context, drawn } = fakeContext();
    drawBoxText(context, text({ content: 'Hello', size: 0.2 }), area);
    // 20 px: one line of 25 px, centred vertically, the baseline one size below its top.
    expect(drawn).toEqual([
      { text: 'Hello', x: 110, y: 20 + (100 - 25) / 2 + 20, font: '400 20px sans-serif' },
    ]);
    expect(context.textAlign).toBe('center');
    expect(context.textBaseline).toBe('alphabetic');
    expect(context.fillStyle).toBe('#222222');
  });

  it.each([
    { align: 'left' as const, x: 10 },
    { align: 'right' as const, x: 210 },
  ])('anchors $align-aligned lines at the area edge', ({ align, x }) => {
    const { context, drawn } = fakeContext();
    drawBoxText(context, text({ content: 'a\nb', align }), area);
    expect(drawn.map((line) => line.x)).toEqual([x, x]);
  });

  it('shrinks by 6 % steps until every line fits the area', () => {
    const { context, drawn } = fakeContext();
    const content = 'the quick brown fox jumps over the lazy dog again and again';
    drawBoxText(context, text({ content, size: 0.4 }), area);
    const size = Number(/([\d.]+)px/.exec(drawn[0].font)![1]);
    const steps = Math.log(size / 40) / Math.log(0.94);
    expect(steps).toBeCloseTo(Math.round(steps));
    expect(drawn.length * size * 1.25).toBeLessThanOrEqual(100);
    // One step larger would not have fitted.
    const larger = size / 0.94;
    const { context: probe } = fakeContext();
    probe.font = `400 ${larger}px sans-serif`;
    expect(wrapText(probe, content, 200).length * larger * 1.25).toBeGreaterThan(100);
    for (const line of drawn) expect(line.text.length * size * 0.5).toBeLessThanOrEqual(200);
  });

  it('draws a text that never fits one step below the smallest size, with the last breaks', () => {
    const { context, drawn } = fakeContext();
    const content = Array.from({ length: 60 }, () => 'line').join('\n');
    drawBoxText(context, text({ content }), area);
    expect(drawn).toHaveLength(60);
    const size = Number(/([\d.]+)px/.exec(drawn[0].font)![1]);
    // The smallest size is 2.5 px: the last try was at or above it, the drawing one step below.
    expect(size).toBeLessThan(2.5);
    expect(size / 0.94).toBeGreaterThanOrEqual(2.5);
    const lastLineHeight = (size / 0.94) * 1.25;
    expect(drawn[1].y - drawn[0].y).toBeCloseTo(lastLineHeight);
    expect(drawn[0].y).toBeCloseTo(20 + (100 - 60 * lastLineHeight) / 2 + size);
  });

  it.each([
    { why: 'only white space', extra: { content: '  \n \n' } },
    { why: 'a size below 2.5 % of the height', extra: { size: 0.02 } },
  ])('draws nothing for $why', ({ extra }) => {
    const { context, drawn } = fakeContext();
    drawBoxText(context, text(extra), area);
    expect(drawn).toEqual([]);
  });
});
