import './bundle-started';
import { createApp } from 'vue';
import { offerEditorToAutomation } from './editor/views/frame/automation';
import EditorFrame from './editor/views/frame/EditorFrame.vue';
import './editor/views/frame/theme.css';
import { reportUncaughtErrorsInBanner } from './editor/views/frame/uncaught-errors';
import { followSystemTheme, openLinksInBrowser } from './platform';

// Start-up milestones for bench/startup/page-timing.mjs: every module evaluated, the editor
// mounted, and the first animation frame after that.
performance.mark('tavolux-modules-evaluated');
followSystemTheme();
openLinksInBrowser();
// The compiled-in Inter is preloaded by index.html; waiting for it (milliseconds, from the program's
// own bundle) lets the first layout find it at once. Laid out while it is still loading, every size
// and weight would walk the rest of the family list through the system's font matching first.
await document.fonts.load('14px Inter').catch(() => []);
const app = createApp(EditorFrame);
// Until the editor is on screen a failure belongs on the start-up error screen, also one inside
// Vue, which would otherwise only reach the console.
app.config.throwUnhandledErrorInProduction = true;
app.mount('#app');
performance.mark('tavolux-mounted');
requestAnimationFrame(() => performance.mark('tavolux-first-frame'));
reportUncaughtErrorsInBanner(app);
offerEditorToAutomation();
