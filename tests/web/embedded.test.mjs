// Played where game portals put it, in Chromium (portal.mjs says what a
// player gets in each frame; engines.test.mjs plays the same in Firefox ESR
// and WebKitGTK).
import { describe, test } from 'node:test';
import { openEmbedded } from '../../harness/web/chromium.mjs';
import { playground } from './fixture.mjs';
import { EMBEDDINGS, playEmbedded } from './portal.mjs';
import { portal } from '../../harness/web/server.mjs';

const ground = playground();

describe('embedded by a game portal, in Chromium', () => {
  for (const embedding of EMBEDDINGS) {
    test(embedding.name, async () => {
      const host = await portal(ground.site.url, embedding.frame);
      const game = await openEmbedded(ground.browser, host.url, ground.site.url);
      try {
        await playEmbedded(game, embedding);
      } finally {
        await game.close();
        await host.close();
      }
    });
  }
});
