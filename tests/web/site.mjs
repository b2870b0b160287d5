// One static server and one browser for a test file: started before its first test, closed after
// its last. The returned object's `origin` and `chromium` are set once the tests run.
import { after, before } from "node:test";

import { launchBrowser, startServer } from "./harness.mjs";

export function siteInBrowser(serverOptions = {}) {
  const site = { server: undefined, origin: undefined, chromium: undefined };
  before(async () => {
    ({ server: site.server, origin: site.origin } = await startServer(serverOptions));
    site.chromium = await launchBrowser();
  });
  after(async () => {
    await site.chromium?.close();
    site.server?.close();
  });
  return site;
}
