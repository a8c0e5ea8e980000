// Marks the moment the page's bundle has arrived and been parsed: imported first, this module is
// evaluated before any other. Read by bench/startup/page-timing.mjs.
performance.mark('tavolux-bundle-started');
