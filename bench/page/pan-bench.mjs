#!/usr/bin/env node
// Pointer moves on the stage with 500 photos on an A3 page: each move pans a photo (or carries it
// over other cells with the floating preview), and the page redraws. Prints, per move, the time
// the page spends handling the event and its watchers and the time of the redraw it causes.
// Needs a build (build/tavolux-automation). Run: node bench/page/pan-bench.mjs
import { openApp } from "../../tests/e2e/lib/app.mjs";
import {
  arrangeAndDraw,
  ms,
  summary,
  usePhotos,
  waitForImages,
} from "./page-in-view.mjs";

const A3 = { unit: "mm", width: 297, height: 420, dpi: 300 };
const MOVES = 120;

/** Presses on cell `slot`, moves the pointer `moves` times by (dx, dy) CSS px, then releases. */
function gesture(app, slot, dx, dy, moves) {
  return app.session.executeAsyncScript(
    `const [slot, dx, dy, moves, done] = arguments;
     const canvas = document.querySelector('canvas.page');
     const box = canvas.getBoundingClientRect();
     const scale = box.width / window.tavoluxEditor.doc.page.width;
     const cell = window.tavoluxEditor.documentCells()[slot];
     let x = box.left + (cell.x + cell.w / 2) * scale;
     let y = box.top + (cell.y + cell.h / 2) * scale;
     const pointer = (type) => new PointerEvent(type, {
       clientX: x, clientY: y, button: 0, buttons: 1, pointerId: 1, bubbles: true,
     });
     canvas.dispatchEvent(pointer('pointerdown'));
     const handled = [];
     const drawn = [];
     (async () => {
       for (let i = 0; i < moves; i++) {
         x += dx;
         y += dy;
         const start = performance.now();
         canvas.dispatchEvent(pointer('pointermove'));
         // The stage's watchers run in the microtasks after the event.
         await Promise.resolve();
         await Promise.resolve();
         handled.push(performance.now() - start);
         drawn.push(window.tavoluxStage.redraw());
       }
       canvas.dispatchEvent(pointer('pointerup'));
       done({ handled, drawn });
     })();`,
    slot,
    dx,
    dy,
    moves,
  );
}

function report(label, { handled, drawn }) {
  const h = summary(handled.slice(5));
  const d = summary(drawn.slice(5));
  const total = summary(handled.slice(5).map((t, i) => t + drawn[i + 5]));
  console.log(
    `${label}: event ${ms(h.median)} median  redraw ${ms(d.median)} median ${ms(d.p90)} p90  ` +
      `event + redraw ${ms(total.median)} median ${ms(total.p90)} p90 ${ms(total.max)} max`,
  );
}

const app = await openApp();
try {
  await usePhotos(app, 500, A3);
  await arrangeAndDraw(app);
  await waitForImages(app);
  const canvas = await app.script(
    `const c = document.querySelector('canvas.page');
     return { css: c.style.width + ' × ' + c.style.height, backing: c.width + ' × ' + c.height };`,
  );
  console.log(
    `500 photos on A3; canvas ${canvas.css} on screen, backing store ${canvas.backing}`,
  );
  // Small steps stay inside the cell: a pan. Long steps leave it: a carried photo.
  report(`pan, ${MOVES} moves of 1 px`, await gesture(app, 40, 1, 0, MOVES));
  report(`carry, ${MOVES} moves of 4 px`, await gesture(app, 40, 4, 3, MOVES));
} finally {
  await app.close();
}
