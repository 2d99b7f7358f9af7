// Makes the site from the staged build: node finish_site.mjs STAGE SITE
//   - every file but the page, the service worker and the manifest is named by its content's hash
//     (grillvane.3f9a0c1d2e4b.wasm), so a host may let browsers keep it for good;
//   - the page learns those names (the pictures it links, and a table the script's loader reads);
//   - manifest.webmanifest makes the page installable; sw.js (service_worker.js with the site's
//     version and its list of files) keeps the whole set for later and offline visits;
//   - every file that compresses gets its .br and .gz twin, for hosts that send them as they are.
// SITE ends up holding exactly these files: what an earlier build left there is removed.
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [stage, site] = process.argv.slice(2);
if (!stage || !site) { console.error('usage: node finish_site.mjs STAGE SITE'); process.exit(2); }
const here = path.dirname(new URL(import.meta.url).pathname);
fs.mkdirSync(site, {recursive: true});

const hashed = ['grillvane.js', 'grillvane.wasm', 'grillvane.data', 'icon.png', 'page_bg.png', 'icon-192.png', 'icon-512.png'];
const digest = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const names = {};   // the staged name -> its name in the site
const written = new Set();

function put(name, bytes) {
  fs.writeFileSync(path.join(site, name), bytes);
  written.add(name);
}

for (const name of hashed) {
  const bytes = fs.readFileSync(path.join(stage, name));
  const ext = path.extname(name);
  const siteName = `${path.basename(name, ext)}.${digest(bytes).slice(0, 16)}${ext}`;
  names[name] = siteName;
  // Same name, same content: a file made by an earlier build (and its twins) stays as it is.
  if (fs.existsSync(path.join(site, siteName))) written.add(siteName); else put(siteName, bytes);
}

// The manifest: what the browser installs the game as.
const manifest = {
  name: 'Grillvane', short_name: 'Grillvane', description: 'A burger-cooking game.',
  id: './', start_url: './', scope: './',
  display: 'fullscreen', orientation: 'landscape',
  theme_color: '#3a2416', background_color: '#3a2416',
  icons: [
    {src: names['icon-192.png'], sizes: '192x192', type: 'image/png', purpose: 'any'},
    {src: names['icon-512.png'], sizes: '512x512', type: 'image/png', purpose: 'any'},
  ],
};
put('manifest.webmanifest', JSON.stringify(manifest, null, 2) + '\n');

// The page: the pictures it names by their site names, and the table of the others.
let page = fs.readFileSync(path.join(stage, 'index.html'), 'utf8');
for (const [name, siteName] of Object.entries(names)) {
  page = page.replace(new RegExp(`(["'(])${name.replace(/\./g, '\\.')}(["')])`, 'g'), `$1${siteName}$2`);
}
const table = '<script id="site-files" type="application/json">';
if (!page.includes(table + '{}</script>')) throw new Error('index.html has no site-files table to fill');
page = page.replace(table + '{}</script>', table + JSON.stringify(names) + '</script>');
put('index.html', page);

// The service worker: the site's version is the hash of everything it keeps.
const files = ['index.html', 'manifest.webmanifest', ...Object.values(names)].sort();
const version = digest(files.map((f) => f + ':' + digest(fs.readFileSync(path.join(site, f)))).join('\n')).slice(0, 16);
const worker = `// The site's version and files (finish_site.mjs writes these lines).\n` +
               `const SITE_VERSION = ${JSON.stringify(version)};\nconst SITE_FILES = ${JSON.stringify(files)};\n\n` +
               fs.readFileSync(path.join(here, 'service_worker.js'), 'utf8');
put('sw.js', worker);

// The compressed twins, where they save something.
const compressible = /\.(html|js|wasm|data|webmanifest|json)$/;
for (const name of [...written]) {
  if (!compressible.test(name)) continue;
  const file = path.join(site, name);
  if (fs.existsSync(file + '.br') && fs.existsSync(file + '.gz') &&
      fs.statSync(file + '.br').mtimeMs >= fs.statSync(file).mtimeMs) {
    written.add(name + '.br'); written.add(name + '.gz');
    continue;
  }
  const bytes = fs.readFileSync(file);
  const br = zlib.brotliCompressSync(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}});
  const gz = zlib.gzipSync(bytes, {level: 9});
  if (gz.length < bytes.length * 0.95) { put(name + '.gz', gz); put(name + '.br', br); }
}

for (const name of fs.readdirSync(site)) {
  if (!written.has(name)) fs.rmSync(path.join(site, name), {recursive: true, force: true});
}
console.log(`site ${version}: ${files.length} files in ${site}`);
