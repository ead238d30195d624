// Test-only init script: what the page writes to its console and what goes
// wrong in it, for drivers that cannot listen themselves (W3C WebDriver):
// into window.__console as { type, text, at }, with types as Playwright
// names them ('log', 'warning', 'error', 'pageerror') and the page's clock
// (performance.now()) at each. Whatever the page's Content-Security-Policy
// refuses counts as a page error. Also the input and visibility events as the
// page first gets them (before its own listeners), into window.__events as
// { type, at, code, repeat, button }, to tell what a driver really sent.
(() => {
  const seen = [];
  window.__console = seen;
  for (const [method, type] of [['log', 'log'], ['info', 'info'], ['warn', 'warning'], ['error', 'error']]) {
    const original = console[method];
    console[method] = function (...args) {
      seen.push({ type, text: args.map(String).join(' '), at: performance.now() });
      return original.apply(this, args);
    };
  }
  addEventListener('error', (event) => seen.push({ type: 'pageerror', text: event.message, at: performance.now() }));
  const events = [];
  window.__events = events;
  const note = (event) =>
    events.push({ type: event.type, at: performance.now(), code: event.code, repeat: event.repeat, button: event.button });
  for (const type of ['keydown', 'keyup', 'pointerdown', 'pointerup', 'blur', 'focus']) addEventListener(type, note, true);
  document.addEventListener('visibilitychange', () =>
    events.push({ type: `visibility ${document.visibilityState}`, at: performance.now() }), true);
  addEventListener('unhandledrejection', (event) => seen.push({ type: 'pageerror', text: String(event.reason), at: performance.now() }));
  addEventListener('securitypolicyviolation', (event) => seen.push({
    type: 'pageerror', text: `refused by the page's policy (${event.violatedDirective}): ${event.blockedURI}`,
    at: performance.now(),
  }));
})();
