// Finishes the gathered page for offline use: writes sw.js with the list of the page's files and a
// cache name made from a hash of them, so each deployment that changes a file has its own cache.
//   node make-offline.mjs WEB_DIR SW_TEMPLATE
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";

const [webDir, template] = process.argv.slice(2);
const names = fs.readdirSync(webDir).filter((name) => name !== "sw.js" && !name.endsWith(".map")).sort();
const hash = crypto.createHash("sha256");
for (const name of names) hash.update(name).update(fs.readFileSync(path.join(webDir, name)));
// The page is kept under both of its addresses, ./ and ./index.html.
const files = ["./", ...names.map((name) => `./${name}`)];
const worker = fs.readFileSync(template, "utf8")
  .replace("VERSION\"", `${hash.digest("hex").slice(0, 16)}"`)
  .replace("const files = FILES;", `const files = ${JSON.stringify(files)};`);
fs.writeFileSync(path.join(webDir, "sw.js"), worker);
