// Test-only init script: records what the page's audio nodes send to the
// speakers. Every connection to a context's destination is also routed into
// a recorder that keeps the samples (mono) in window.__heard: all of them
// in the order they came (chunks), and each context's apart, in the order
// the contexts were first heard (contexts: [{ rate, chunks }]).
(() => {
  const heard = { rate: 0, chunks: [], contexts: [] };
  window.__heard = heard;
  const connect = AudioNode.prototype.connect;
  const recorders = new Map();
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      const context = this.context;
      let recorder = recorders.get(context);
      if (!recorder) {
        recorder = context.createScriptProcessor(4096, 1, 1);
        const own = { rate: context.sampleRate, chunks: [] };
        heard.contexts.push(own);
        recorder.onaudioprocess = (event) => {
          heard.rate = context.sampleRate;
          const chunk = new Float32Array(event.inputBuffer.getChannelData(0));
          heard.chunks.push(chunk);
          own.chunks.push(chunk);
        };
        // A recorder only runs while connected onwards; it adds silence.
        const mute = context.createGain();
        mute.gain.value = 0;
        connect.call(recorder, mute);
        connect.call(mute, context.destination);
        recorders.set(context, recorder);
      }
      connect.call(this, recorder);
    }
    return connect.call(this, target, ...rest);
  };
})();
