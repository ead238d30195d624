// Test-only init script: an ear on what the page's audio sends to the
// speakers. Whatever connects to a context's destination also feeds that
// context's analyser; window.__ear.pitch() gives the loudest frequency
// heard across them now, { hz, db, at } (at: the page's clock), or null
// in silence. Nothing of the game's state is read.
(() => {
  const FFT_SIZE = 2048;  // 43 ms at 48 kHz: a short window, a short lag
  const SILENT_DB = -75;
  const ears = new Map();  // context -> analyser
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      let ear = ears.get(this.context);
      if (!ear) {
        ear = this.context.createAnalyser();
        ear.fftSize = FFT_SIZE;
        ear.smoothingTimeConstant = 0;
        ears.set(this.context, ear);
      }
      connect.call(this, ear);
    }
    return connect.call(this, target, ...rest);
  };
  const peak = (ear) => {
    const bins = new Float32Array(ear.frequencyBinCount);
    ear.getFloatFrequencyData(bins);
    let best = 1;
    for (let i = 2; i < bins.length - 1; ++i) if (bins[i] > bins[best]) best = i;
    // The peak between bins, from a parabola through the three round it.
    const [a, b, c] = [bins[best - 1], bins[best], bins[best + 1]];
    const shift = a - 2 * b + c === 0 ? 0 : 0.5 * (a - c) / (a - 2 * b + c);
    return { hz: (best + shift) * ear.context.sampleRate / ear.fftSize, db: b };
  };
  window.__ear = {
    pitch() {
      let loudest = null;
      for (const ear of ears.values()) {
        const heard = peak(ear);
        if (heard.db > SILENT_DB && (!loudest || heard.db > loudest.db)) loudest = heard;
      }
      return loudest && { ...loudest, at: performance.now() };
    },
  };
})();
