// browser-peer: headless Chromium as the remote end of a remote-desktop session. It speaks the JSON lines of
// webrtc-peer (offer, answer_set, state, open, frame, text, close, sent, bye; commands input, send,
// send_binary, ping_every, close) so tests can drive either peer the same way.
//
//   node browser-peer.mjs [--chromium PATH] [--label NAME] [--unordered]
//
// Chromium is started with a new empty profile and only loopback in its candidates; the page is served on
// 127.0.0.1. Run it inside a network namespace that has nothing but loopback.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const options = {chromium: '/usr/bin/chromium', label: 'halvix-desktop-v1', ordered: true};
for (let i = 2; i < process.argv.length; ++i) {
  const arg = process.argv[i];
  if (arg === '--chromium') options.chromium = process.argv[++i];
  else if (arg === '--label') options.label = process.argv[++i];
  else if (arg === '--unordered') options.ordered = false;
  else { process.stderr.write(`unknown argument ${arg}\n`); process.exit(64); }
}

function emit(event) {
  process.stdout.write(JSON.stringify(event) + '\n');
}

const page_html = fs.readFileSync(path.join(here, 'page.html'));
const server = http.createServer((request, response) => {
  response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
  response.end(page_html);
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvix-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: options.chromium,
  headless: true,
  args: [
    '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
    // Candidates on loopback, as plain addresses (no multicast name announcements).
    '--allow-loopback-in-peer-connection', '--disable-features=WebRtcHideLocalIpsWithMdns',
  ],
});

async function finish(code) {
  try { await page.evaluate(() => window.closePeer()); } catch (error) {}
  await context.close().catch(() => {});
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
  emit({event: 'bye'});
  process.exit(code);
}

const page = context.pages()[0] ?? await context.newPage();
await page.exposeFunction('peerEvent', (event) => emit(event));
await page.goto(`http://127.0.0.1:${server.address().port}/`);

const offer = await page.evaluate(([label, ordered]) => window.makeOffer(label, ordered), [options.label, options.ordered]);
emit({event: 'offer', sdp: offer.sdp, gathered: offer.gathered});

const lines = readline.createInterface({input: process.stdin});
for await (const line of lines) {
  let message = null;
  try { message = JSON.parse(line); } catch (error) {}
  if (!message || typeof message !== 'object' || Array.isArray(message)) {
    if (line.length) emit({event: 'error', error: 'not a JSON object', line});
    continue;
  }
  try {
    if (message.type === 'answer' && typeof message.sdp === 'string') {
      await page.evaluate(sdp => window.setAnswer(sdp), message.sdp);
      emit({event: 'answer_set'});
    } else if (message.cmd === 'input' && message.event && typeof message.event === 'object') {
      emit(await page.evaluate(event => window.sendEvent(event), message.event));
    } else if (message.cmd === 'send' && typeof message.text === 'string') {
      emit(await page.evaluate(text => window.sendText(text), message.text));
    } else if (message.cmd === 'send_binary' && Number.isInteger(message.bytes)) {
      emit(await page.evaluate(bytes => window.sendBinary(bytes), message.bytes));
    } else if (message.cmd === 'ping_every' && Number.isInteger(message.ms)) {
      await page.evaluate(ms => window.pingEvery(ms), message.ms);
    } else if (message.cmd === 'close') {
      break;
    } else {
      emit({event: 'error', error: 'unknown command', line});
    }
  } catch (error) {
    emit({event: 'error', error: String(error)});
  }
}
await finish(0);
