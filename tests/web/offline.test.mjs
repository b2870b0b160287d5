// Installable, offline and updated: the manifest names icons that exist; the service worker keeps
// the page's files in a cache named after their hash and shows the page at ./ and ./index.html with
// the server really gone; a new deployment, served as Python's server serves it (Last-Modified, no
// Cache-Control), shows after one reload and replaces the old one's cache, with its own files.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { launchBrowser, openProgram, repository, startServer, waitFor, waitForTitle, webDir } from "./harness.mjs";

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "zorkat-deployments-"));
let chromium;
before(async () => { chromium = await launchBrowser(); });
after(async () => {
  await chromium?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// A copy of the gathered page, its files last changed `age` ms ago; `change(dir)` edits it before
// its service worker is written again, as the build does.
function deployment(name, age, change) {
  const dir = path.join(scratch, name);
  fs.cpSync(webDir, dir, { recursive: true });
  if (change) {
    change(dir);
    execFileSync(process.execPath, [path.join(repository, "web/make-offline.mjs"), dir, path.join(repository, "web/sw.js")]);
  }
  const when = new Date(Date.now() - age);
  for (const file of fs.readdirSync(dir)) fs.utimesSync(path.join(dir, file), when, when);
  return dir;
}

const day = 24 * 3600 * 1000;
const cacheNames = (page) => page.evaluate(() => caches.keys());
// The deployment the page shows: the second one marks its index.html and its speech.js.
const shownDeployment = (page) => page.evaluate(() =>
  [document.querySelector('meta[name="deployment"]')?.content ?? "1", String(window.zorkatDeployment ?? 1)]);

test("the page installs, works with the server gone, and the next deployment replaces it", async () => {
  const first = deployment("first", 2 * day);
  let site = await startServer({ dir: first, lastModified: true });
  const { origin } = site;
  const { page, problems } = await openProgram(chromium.browser, origin);
  try {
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

    const cached = await waitFor("the service worker's cache", () => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      if (!registration.active || registration.active.state !== "activated") return null;
      const names = await caches.keys();
      if (names.length === 0) return null;
      const requests = await (await caches.open(names[0])).keys();
      return { names, files: requests.map((request) => new URL(request.url).pathname).sort() };
    }));
    assert.equal(cached.names.length, 1);
    assert.match(cached.names[0], /^zorkat-app-[0-9a-f]{16}$/);
    for (const file of ["/", "/index.html", "/app.js", "/font.js", "/zorkat-app.js", "/zorkat-app.wasm", "/page.css", "/speech.js"]) {
      assert.ok(cached.files.includes(file), `${file} is cached`);
    }
    const firstCache = cached.names[0];

    // The server goes away: the page still comes at both of its addresses.
    await site.stop();
    await page.reload({ waitUntil: "load" });
    await waitForTitle(page);
    await page.goto(`${origin}/index.html`, { waitUntil: "load" });
    await waitForTitle(page);

    // The next deployment, on the same address; its files are newer.
    const second = deployment("second", 0, (dir) => {
      const index = path.join(dir, "index.html");
      fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<head>", '<head>\n<meta name="deployment" content="2">'));
      fs.appendFileSync(path.join(dir, "speech.js"), "\nwindow.zorkatDeployment = 2;\n");
    });
    site = await startServer({ dir: second, port: Number(new URL(origin).port), lastModified: true });
    await page.goto(`${origin}/`, { waitUntil: "load" });  // one reload
    await waitForTitle(page);
    assert.deepEqual(await shownDeployment(page), ["2", "2"], "the first reload shows the new deployment");

    // Its worker takes over with a cache of its own, filled from the server, and the old one goes.
    await waitFor("only the new deployment's cache", async () => {
      const names = await cacheNames(page);
      return names.length === 1 && names[0] !== firstCache;
    });
    const newFiles = await page.evaluate(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      return Promise.all(["./index.html", "./", "./speech.js"].map(async (file) => (await cache.match(file)).text()));
    });
    assert.match(newFiles[0], /name="deployment" content="2"/);
    assert.match(newFiles[1], /name="deployment" content="2"/);
    assert.match(newFiles[2], /zorkatDeployment = 2/);

    // And it is what shows when the server is gone again.
    await site.stop();
    for (const address of ["/", "/index.html"]) {
      await page.goto(`${origin}${address}`, { waitUntil: "load" });
      await waitForTitle(page);
      assert.deepEqual(await shownDeployment(page), ["2", "2"], `${address} offline`);
    }
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
    await site.stop();
  }
});
