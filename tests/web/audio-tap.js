// Test-only init script: records what the page's audio nodes send to the
// speakers. Every connection to a context's destination is also routed into
// a recorder that keeps the samples (mono) in window.__heard.
(() => {
  const heard = { rate: 0, chunks: [] };
  window.__heard = heard;
  const connect = AudioNode.prototype.connect;
  const recorders = new Map();
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      const context = this.context;
      let recorder = recorders.get(context);
      if (!recorder) {
        recorder = context.createScriptProcessor(4096, 1, 1);
        recorder.onaudioprocess = (event) => {
          heard.rate = context.sampleRate;
          heard.chunks.push(new Float32Array(event.inputBuffer.getChannelData(0)));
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
