import { execFile as ef } from "node:child_process";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { promisify } from "node:util";
import { join } from "node:path";
import { openApp } from "./lib/app.mjs";
import { clickButton } from "./flows/project-support.mjs";
import { SIX_PHOTOS, gradientPhotos, importAndArrange } from "./flows/stage-support.mjs";
const execFile = promisify(ef);
const app = await openApp();
const paths = await gradientPhotos("/tmp/dialog-photos", SIX_PHOTOS);
await app.script("Object.assign(window.tavoluxEditor.doc.page, { unit: 'mm', width: 297, height: 420, dpi: 150 })");
await importAndArrange(app, paths);
await clickButton(app, "Print…");
const log = (s) => writeFileSync("/tmp/dialog-log.txt", s + "\n", { flag: "a" });
let n = 0;
async function shot() {
  await execFile("import", ["-window", "root", `/tmp/dialog-${n++}.png`], { env: app.env });
  log(`shot ${n - 1}`);
}
await new Promise((r) => setTimeout(r, 4000));
const { stdout } = await execFile("xdotool", ["search", "--onlyvisible", "--name", "Print"], { env: app.env }).catch((e) => ({ stdout: String(e) }));
log(`print windows: ${stdout}`);
await shot();
for (let i = 0; i < 600; i++) {
  await new Promise((r) => setTimeout(r, 1000));
  if (!existsSync("/tmp/dialog-cmd.txt")) continue;
  const cmd = readFileSync("/tmp/dialog-cmd.txt", "utf8").trim();
  rmSync("/tmp/dialog-cmd.txt");
  if (cmd === "quit") break;
  if (cmd.startsWith("js ")) log(JSON.stringify(await app.script(cmd.slice(3))));
  else {
    const r = await execFile("xdotool", cmd.split(" "), { env: app.env }).catch((e) => ({ stdout: String(e) }));
    log(`${cmd}: ${r.stdout}`);
  }
  await new Promise((r) => setTimeout(r, 1500));
  await shot();
}
await app.close();
