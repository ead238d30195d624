// Test-only init script: samples what the page's progress bar and message
// show at each animation frame, so each sample is a picture the player saw,
// from the page's first moment until the start message, into
// window.__progress ({ value: 0 to 1, shown, text } each).
(() => {
  const seen = [];
  window.__progress = seen;
  const sample = () => {
    const bar = document.getElementById('progress');
    const message = document.getElementById('message');
    if (bar && message) {
      seen.push({ value: bar.value / bar.max, shown: !bar.hidden, text: message.textContent });
      if (message.textContent === 'Click, tap or press space to fly') return;
    }
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
})();
