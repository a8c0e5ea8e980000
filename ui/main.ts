import './bundle-started';
import { createApp } from 'vue';
import { offerEditorToAutomation } from './editor/views/frame/automation';
import EditorFrame from './editor/views/frame/EditorFrame.vue';
import './editor/views/frame/theme.css';
import { reportUncaughtErrorsInBanner } from './editor/views/frame/uncaught-errors';
import { followSystemTheme, openLinksInBrowser } from './platform';

// Start-up milestones for bench/startup/page-timing.mjs: every module evaluated, the font in, the
// editor mounted, and the first animation frame after that.
performance.mark('tavolux-modules-evaluated');
followSystemTheme();
openLinksInBrowser();
// Inter, compiled into the page, is ready within milliseconds. Laid out while it is still loading,
// every size and weight on screen would first be matched through the rest of the family list
// against the system's fonts, which took most of the time up to the first frame.
await document.fonts.load('14px Inter').catch(() => []);
performance.mark('tavolux-font-ready');
const app = createApp(EditorFrame);
// Until the editor is on screen a failure belongs on the start-up error screen, also one inside
// Vue, which would otherwise only reach the console.
app.config.throwUnhandledErrorInProduction = true;
app.mount('#app');
performance.mark('tavolux-mounted');
requestAnimationFrame(() => performance.mark('tavolux-first-frame'));
reportUncaughtErrorsInBanner(app);
offerEditorToAutomation();
