import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// A self-signed certificate for localhost, made once per machine: the conference script must come over https,
// and only development browsers (started with --allow-insecure-localhost) accept it.
export function developmentCertificate(dir = process.env.CONFERENCE_CERT_DIR ?? path.join(tmpdir(), 'tolvek-dev-cert')) {
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  if (!existsSync(cert)) {
    mkdirSync(path.dirname(dir), { recursive: true });
    const fresh = mkdtempSync(`${dir}.new-`);
    execFileSync('openssl', [
      'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
      '-keyout', path.join(fresh, 'key.pem'), '-out', path.join(fresh, 'cert.pem'), '-days', '825',
      '-subj', '/CN=localhost', '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1',
    ], { stdio: 'ignore' });
    // two backends starting at once: the first folder to land wins as a whole, the other is dropped
    try {
      renameSync(fresh, dir);
    } catch {
      rmSync(fresh, { recursive: true, force: true });
    }
  }
  return { key: readFileSync(key), cert: readFileSync(cert) };
}
