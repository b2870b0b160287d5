// Installable and offline: the manifest names icons that exist, the service worker keeps the
// page's files in a cache named after their hash, and a reload without a network shows the title.
import assert from "node:assert/strict";
import { test } from "node:test";

import { openProgram, waitFor, waitForTitle } from "./harness.mjs";
import { siteInBrowser } from "./site.mjs";


// The service worker as a later deployment would have it: another cache name.
let nextDeployment = false;
const laterCache = "zorkat-app-ffffffffffffffff";

const site = siteInBrowser({
  rewrite: (file, data) => (nextDeployment && file.endsWith("sw.js")
    ? Buffer.from(data.toString("utf8").replace(/zorkat-app-[0-9a-f]{16}/, laterCache)) : data),
});

test("the page installs and reloads without a network", async () => {
  const { page, problems } = await openProgram(site.chromium.browser, site.origin);
  await waitForTitle(page);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const body = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of body.icons) {
      const image = await createImageBitmap(await (await fetch(new URL(icon.src, link.href))).blob());
      icons.push([icon.sizes, `${image.width}x${image.height}`]);
    }
    return { ...body, icons };
  });
  assert.equal(manifest.display, "standalone");
  assert.equal(manifest.start_url, "./");
  assert.deepEqual(manifest.icons, [["192x192", "192x192"], ["512x512", "512x512"]]);

  const caches = await waitFor("the service worker's cache", () => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    if (!registration.active || registration.active.state !== "activated") return null;
    const names = await caches.keys();
    if (names.length === 0) return null;
    const cached = await (await caches.open(names[0])).keys();
    return { names, cached: cached.map((request) => new URL(request.url).pathname).sort() };
  }));
  assert.equal(caches.names.length, 1);
  assert.match(caches.names[0], /^zorkat-app-[0-9a-f]{16}$/);
  for (const file of ["/", "/app.js", "/font.js", "/zorkat-app.js", "/zorkat-app.wasm", "/page.css"]) {
    assert.ok(caches.cached.includes(file), `${file} is cached`);
  }

  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  await waitForTitle(page);
  await page.setOfflineMode(false);

  // A new deployment's worker takes over and deletes the cache of the one before.
  nextDeployment = true;
  await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
  await waitFor("only the new deployment's cache", () => page.evaluate(async (name) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === name;
  }, laterCache));
  assert.deepEqual(problems, []);
  await page.close();
});
