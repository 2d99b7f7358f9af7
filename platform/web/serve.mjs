// Serves the built site on 127.0.0.1: node platform/web/serve.mjs DIR [PORT]. Prints the address
// once it listens (port 0: any free one). Any static host serves the same files (README.md beside
// this file says what it needs); this one:
//   - serves only regular files inside DIR: no dotfile, nothing a symlink leads out of DIR to;
//     every other request gets 400, 403, 404 or 405, and the server goes on serving;
//   - sends the file's .br or .gz twin (made when the site is built) to a browser that takes it;
//   - answers with an ETag and Last-Modified, and 304 when the browser has the file already;
//   - lets the browser keep the files whose names carry their content's hash for a year, and asks
//     it to check every other file (the page, the service worker, the manifest) each time.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
};
// A name such as grillvane.3f9a0c1d2e4b.wasm: its content never changes under that name.
const hashedName = /\.[0-9a-f]{12,}\.[a-z0-9]+$/;
const encodings = [['br', '.br'], ['gzip', '.gz']];

function accepts(header, coding) {
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().split(';');
    if (name.trim().toLowerCase() !== coding) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    return !q || Number(q.slice(2)) > 0;
  }
  return false;
}

// The site's file a request path names, or the status that answers it instead.
function resolve(root, realRoot, rawUrl) {
  if (typeof rawUrl !== 'string' || !rawUrl.startsWith('/') || rawUrl.startsWith('//')) return {status: 400};
  const pathPart = rawUrl.split(/[?#]/, 1)[0];
  let name;
  try { name = decodeURIComponent(pathPart); } catch { return {status: 400}; }
  if (name.includes('\0') || name.includes('\\')) return {status: 400};
  if (name.endsWith('/')) name += 'index.html';
  const parts = name.split('/').filter((p) => p !== '');
  if (parts.some((p) => p === '..')) return {status: 403};
  if (parts.some((p) => p.startsWith('.'))) return {status: 404};
  const file = path.join(root, ...parts);
  let real;
  try { real = fs.realpathSync(file); } catch (e) { return {status: e.code === 'EACCES' ? 403 : 404}; }
  if (!real.startsWith(realRoot + path.sep)) return {status: 404};
  if (path.relative(realRoot, real).split(path.sep).some((p) => p.startsWith('.'))) return {status: 404};
  return {file: real};
}

function statRegular(file) {
  try { const st = fs.statSync(file); return st.isFile() ? st : null; } catch { return null; }
}

export function serve(dir, port = 0) {
  const root = path.resolve(dir);
  const realRoot = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    const fail = (status) => {
      if (res.headersSent) { res.destroy(); return; }
      const text = http.STATUS_CODES[status] || 'error';
      res.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(text),
                             'Cache-Control': 'no-cache', ...(status === 405 ? {Allow: 'GET, HEAD'} : {})});
      res.end(req.method === 'HEAD' ? undefined : text);
    };
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') return fail(405);
      const found = resolve(root, realRoot, req.url);
      if (found.status) return fail(found.status);
      const st = statRegular(found.file);
      if (!st) return fail(404);
      // The compressed twin the browser takes, where there is one as new as the file.
      let file = found.file, size = st.size, mtime = st.mtime, coding = null;
      for (const [name, ext] of encodings) {
        if (!accepts(req.headers['accept-encoding'], name)) continue;
        const twin = statRegular(found.file + ext);
        if (twin && twin.mtimeMs >= st.mtimeMs) { file = found.file + ext; size = twin.size; mtime = twin.mtime; coding = name; break; }
      }
      const etag = `"${Math.floor(mtime.getTime()).toString(36)}-${size.toString(36)}${coding ? '-' + coding : ''}"`;
      const headers = {
        'Content-Type': types[path.extname(found.file).toLowerCase()] || 'application/octet-stream',
        'Cache-Control': hashedName.test(found.file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'ETag': etag, 'Last-Modified': mtime.toUTCString(), 'Vary': 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
      };
      if (coding) headers['Content-Encoding'] = coding;
      const match = req.headers['if-none-match'];
      const since = Date.parse(req.headers['if-modified-since'] || '');
      const fresh = match !== undefined ? match.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*')
                                        : !Number.isNaN(since) && Math.floor(mtime.getTime() / 1000) <= Math.floor(since / 1000);
      if (fresh) { res.writeHead(304, headers); res.end(); return; }
      // Opened before the answer starts, so that a file it cannot read is a 403, not a broken answer.
      fs.open(file, 'r', (err, fd) => {
        if (err) return fail(err.code === 'EACCES' || err.code === 'EPERM' ? 403 : 404);
        headers['Content-Length'] = size;
        res.writeHead(200, headers);
        if (req.method === 'HEAD') { fs.close(fd, () => {}); res.end(); return; }
        const stream = fs.createReadStream(null, {fd});
        stream.on('error', () => res.destroy());
        stream.pipe(res);
      });
    } catch {
      fail(400);
    }
  });
  // A request the HTTP parser cannot read at all ends that connection, never the server.
  server.on('clientError', (err, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) { console.error('usage: node serve.mjs DIR [PORT]'); process.exit(2); }
  const server = await serve(dir, Number(port || 8080));
  console.log(`Grillvane is served at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops it)`);
}
