// Compares the two ways of cutting the page, "varied" and "photo", on mosaics of phone-like
// photos: how much of each photo is cropped away, how far cells stray from their photos' shapes,
// whether the smart framing keeps every face whole without blank bands, colour order, and the
// time of one large run. Run: bench/arrange/run-cell-shapes.sh
import { arrange } from "../../ui/arrange/arrange";
import { faceCoverage, frameForFit } from "../../ui/arrange/framing";
import { outOfOrderShare } from "../../ui/arrange/photo-fit-cost";
import { planRects } from "../../ui/arrange/plan";
import { mulberry32 } from "../../ui/arrange/random";
import { arrangeInput, photo } from "../../ui/arrange/test-fixtures";
import type {
  ArrangeInput,
  ArrangePhoto,
  CellShapes,
  FaceBox,
  Rect,
} from "../../ui/arrange/types";

/**
 * Half 4:3 landscape, a quarter 3:4 portrait, the rest 16:9 and square; `faceShare` of them
 * (a fifth unless told) group photos.
 */
function phonePhotos(
  count: number,
  seed: number,
  faceShare = 0.2,
): ArrangePhoto[] {
  const random = mulberry32(seed);
  return Array.from({ length: count }, (_, i) => {
    const r = random();
    const [width, height] =
      r < 0.5
        ? [4032, 3024]
        : r < 0.75
          ? [3024, 4032]
          : r < 0.875
            ? [1920, 1080]
            : [3000, 3000];
    return photo(`photo-${i}`, width, height, {
      faces: random() < faceShare ? groupFaces(random) : [],
    });
  });
}

/** Four to eight faces in a line across most of the photo's width. */
function groupFaces(random: () => number): FaceBox[] {
  const count = 4 + Math.floor(random() * 5);
  const w = 0.6 / count;
  const y = 0.25 + random() * 0.2;
  return Array.from({ length: count }, (_, i) => ({
    x: 0.12 + (0.76 * i) / count,
    y: y + (random() - 0.5) * 0.05,
    w,
    h: w * 1.3,
  }));
}

// A4 portrait, A4 landscape and a 30 cm square at 300 DPI, less a 5 mm margin; 3 mm spacing.
const PAGES: [string, Rect][] = [
  ["A4 portrait", { x: 59, y: 59, w: 2362, h: 3390 }],
  ["A4 landscape", { x: 59, y: 59, w: 3390, h: 2362 }],
  ["square", { x: 59, y: 59, w: 3425, h: 3425 }],
];
const SPACING = 35;
const COUNTS = [12, 18, 24, 40, 60, 90, 120];
const SEEDS = [11, 22, 33];

/**
 * The layouts of one page, centre choice and cell shapes: every count with every seed, the
 * photos drawn with `faceShare` group photos from a seed moved by `seedShift`.
 */
function layoutsOf(
  inner: Rect,
  centred: boolean,
  shapes: CellShapes,
  faceShare?: number,
  seedShift = 0,
): ArrangeInput[] {
  return COUNTS.flatMap((count) =>
    SEEDS.map((seed) => {
      const photos = phonePhotos(
        count,
        seed * 1000 + count + seedShift,
        faceShare,
      );
      return arrangeInput(photos, {
        seed,
        candidates: 18,
        inner,
        spacing: SPACING,
        centerpiece: centred
          ? {
              aspect: photos[0].width / photos[0].height,
              photoId: photos[0].id,
            }
          : null,
        cellShapes: shapes,
      });
    }),
  );
}

/** The arrangement's photos with their cells, the centrepiece aside. */
function shownPhotos(
  input: ArrangeInput,
): { photo: ArrangePhoto; cell: Rect }[] {
  const result = arrange(input);
  if (result === null) throw new Error("no layout");
  const cells = planRects(
    result.plan,
    input.inner,
    input.spacing,
    input.centerScale,
  );
  const byId = new Map(input.photos.map((p) => [p.id, p]));
  const shown: { photo: ArrangePhoto; cell: Rect }[] = [];
  result.assignment.forEach((id, slot) => {
    const cell = cells[slot];
    const photo = id === null ? undefined : byId.get(id);
    if (
      photo === undefined ||
      cell === null ||
      slot === result.plan.centerpieceSlot
    )
      return;
    shown.push({ photo, cell });
  });
  return shown;
}

interface Figures {
  layouts: number;
  cells: number;
  cropSum: number;
  worstCrop: number;
  worstOff: number;
  facesCut: number;
  bands: number;
}

function measure(input: ArrangeInput, figures: Figures): void {
  figures.layouts++;
  for (const { photo: shown, cell } of shownPhotos(input)) {
    const off = cell.w / cell.h / (shown.width / shown.height);
    const crop = 1 - Math.min(off, 1 / off);
    figures.cells++;
    figures.cropSum += crop;
    figures.worstCrop = Math.max(figures.worstCrop, crop);
    figures.worstOff = Math.max(figures.worstOff, off, 1 / off);
    if (shown.faces.length === 0) continue;
    if (faceCoverage(shown, cell) < 1 - 1e-9) figures.facesCut++;
    const framing = frameForFit(shown, cell, "smart");
    if (framing.dw < cell.w - 0.5 || framing.dh < cell.h - 0.5) figures.bands++;
  }
}

const percent = (value: number): string =>
  `${(100 * value).toFixed(1)} %`.padStart(8);

console.log(
  "Quality, 18 candidates, 3 seeds per count, counts " + COUNTS.join(", "),
);
console.log(
  "page           centre  shapes   mean crop  worst crop  worst off  faces cut  blank bands",
);
for (const [name, inner] of PAGES) {
  for (const centred of [false, true]) {
    for (const shapes of ["varied", "photo"] as CellShapes[]) {
      const figures: Figures = {
        layouts: 0,
        cells: 0,
        cropSum: 0,
        worstCrop: 0,
        worstOff: 1,
        facesCut: 0,
        bands: 0,
      };
      for (const input of layoutsOf(inner, centred, shapes)) {
        measure(input, figures);
      }
      console.log(
        `${name.padEnd(13)}  ${(centred ? "yes" : "no").padEnd(6)}  ${shapes.padEnd(6)}  ${percent(
          figures.cropSum / figures.cells,
        )}    ${percent(figures.worstCrop)}   ${figures.worstOff.toFixed(2).padStart(6)} ×  ${String(
          figures.facesCut,
        ).padStart(9)}  ${String(figures.bands).padStart(11)}`,
      );
    }
  }
}

// Fairness of the cells' sizes with faces in 30 % of the photos: the smallest and the largest
// cell against the median cell (the centrepiece aside), and the mean area of photos with faces
// against that of photos without, worst of all layouts; with the crop and shape error beside,
// and how many layouts miss a goal: a cell under a third or over three times the median, photos
// with faces behind the others, or a cell more than 1.15 × off its photo.
interface AreaFigures {
  layouts: number;
  leastSmall: number;
  mostLarge: number;
  leastPeople: number;
  peopleBehind: number;
  cells: number;
  cropSum: number;
  worstOff: number;
  offGoal: number;
}

function measureAreas(input: ArrangeInput, figures: AreaFigures): void {
  const shown = shownPhotos(input).map(({ photo, cell }) => {
    const off = cell.w / cell.h / (photo.width / photo.height);
    return { photo, area: cell.w * cell.h, off: Math.max(off, 1 / off) };
  });
  const areas = shown.map(({ area }) => area).sort((a, b) => a - b);
  const middle = areas.length / 2;
  const median =
    areas.length % 2 === 1
      ? areas[Math.floor(middle)]
      : (areas[middle - 1] + areas[middle]) / 2;
  const meanOf = (list: number[]): number =>
    list.reduce((sum, value) => sum + value, 0) / list.length;
  const withFaces = shown.filter(({ photo }) => photo.faces.length > 0);
  const without = shown.filter(({ photo }) => photo.faces.length === 0);
  figures.layouts++;
  figures.leastSmall = Math.min(figures.leastSmall, areas[0] / median);
  figures.mostLarge = Math.max(
    figures.mostLarge,
    areas[areas.length - 1] / median,
  );
  let missed =
    areas[0] / median < 1 / 3 || areas[areas.length - 1] / median > 3;
  if (withFaces.length > 0 && without.length > 0) {
    const people =
      meanOf(withFaces.map(({ area }) => area)) /
      meanOf(without.map(({ area }) => area));
    figures.leastPeople = Math.min(figures.leastPeople, people);
    if (people < 1) figures.peopleBehind++;
    missed ||= people < 1;
  }
  for (const { off } of shown) {
    figures.cells++;
    figures.cropSum += 1 - 1 / off;
    figures.worstOff = Math.max(figures.worstOff, off);
    missed ||= off > 1.15;
  }
  if (missed) figures.offGoal++;
}

console.log(
  "\nCell areas, faces in 30 % of the photos, worst layout of 3 seeds × counts " +
    COUNTS.join(", "),
);
console.log(
  "page           centre  shapes   min/median  max/median  faces÷others (<1)  mean crop  worst off  off goal",
);
for (const [name, inner] of PAGES) {
  for (const centred of [false, true]) {
    for (const shapes of ["varied", "photo"] as CellShapes[]) {
      const figures: AreaFigures = {
        layouts: 0,
        leastSmall: Infinity,
        mostLarge: 0,
        leastPeople: Infinity,
        peopleBehind: 0,
        cells: 0,
        cropSum: 0,
        worstOff: 1,
        offGoal: 0,
      };
      for (const input of layoutsOf(inner, centred, shapes, 0.3, 7)) {
        measureAreas(input, figures);
      }
      console.log(
        `${name.padEnd(13)}  ${(centred ? "yes" : "no").padEnd(6)}  ${shapes.padEnd(6)}  ${figures.leastSmall
          .toFixed(2)
          .padStart(
            10,
          )}  ${figures.mostLarge.toFixed(2).padStart(10)}  ${figures.leastPeople
          .toFixed(2)
          .padStart(
            12,
          )} (${String(figures.peopleBehind).padStart(2)})  ${percent(
          figures.cropSum / figures.cells,
        )}  ${figures.worstOff.toFixed(2).padStart(7)} ×  ${String(figures.offGoal).padStart(5)}/${figures.layouts}`,
      );
    }
  }
}

// Colour order: the share of photo pairs whose cells run against their keys along the axis.
console.log(
  "\nColour sort, 60 photos on A4 portrait, pairs out of key order along the axis",
);
for (const axis of ["horizontal", "vertical"] as const) {
  for (const shapes of ["varied", "photo"] as CellShapes[]) {
    const photos = phonePhotos(60, 5);
    const colourKeys = Object.fromEntries(
      photos.map((p, i) => [p.id, (i * 37) % 61]),
    );
    const input = arrangeInput(photos, {
      seed: 8,
      candidates: 18,
      inner: PAGES[0][1],
      spacing: SPACING,
      colourKeys,
      colourSort: { enabled: true, axis },
      cellShapes: shapes,
    });
    const result = arrange(input);
    if (result === null) throw new Error("no layout");
    const cells = planRects(
      result.plan,
      input.inner,
      input.spacing,
      input.centerScale,
    );
    const byId = new Map(photos.map((p) => [p.id, p]));
    const placed = result.assignment.map((id, slot) => ({
      photo: byId.get(id ?? "") as ArrangePhoto,
      cell: cells[slot],
    }));
    const share = outOfOrderShare(placed, axis, (p) => colourKeys[p.id]);
    console.log(`${axis.padEnd(10)}  ${shapes.padEnd(6)}  ${percent(share)}`);
  }
}

/** Processor time of this process in ms; wall time is inflated when other work shares the cores. */
const cpuMs = (): number => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};

console.log("\nOne run of 400 photos × 18 candidates on A4 portrait");
console.log("shapes   wall (s)  cpu (s)");
arrange(
  arrangeInput(phonePhotos(60, 1), { candidates: 2, cellShapes: "photo" }),
);
for (const shapes of ["varied", "photo"] as CellShapes[]) {
  const input = arrangeInput(phonePhotos(400, 400), {
    seed: 3,
    candidates: 18,
    inner: PAGES[0][1],
    spacing: SPACING,
    cellShapes: shapes,
  });
  const t0 = performance.now();
  const c0 = cpuMs();
  arrange(input);
  const cpu = cpuMs() - c0;
  const wall = performance.now() - t0;
  console.log(
    `${shapes.padEnd(6)}  ${(wall / 1000).toFixed(3).padStart(8)}  ${(cpu / 1000).toFixed(3).padStart(7)}`,
  );
}
