import { startCallFrame, type CallFrame } from './call-frame.ts';
import { startConference, type Conference } from './conference/index.ts';
import { loadConfig } from './config.ts';
import { startServer } from './server.ts';

const config = loadConfig();
const server = await startServer(config);
console.log(`tolvek dev backend on ${server.url} (data: ${config.dataSet})`);
let conference: Conference | null = null;
if (config.conferencePort !== null) {
  try {
    conference = await startConference({ port: config.conferencePort, host: config.host });
    console.log(`conference stand-in on ${conference.origin}`);
  } catch (err) {
    // the messenger works without it; calls then show an empty room
    console.error(`conference stand-in not started: ${(err as Error).message}`);
  }
}
let callFrame: CallFrame | null = null;
if (config.callFramePort !== null) {
  try {
    callFrame = await startCallFrame({ port: config.callFramePort, host: config.host, webRoot: config.webRoot });
    console.log(`call frame on ${callFrame.origin}`);
  } catch (err) {
    // the messenger works without it; a call room then says it cannot connect
    console.error(`call frame not started: ${(err as Error).message}`);
  }
}
for (const sig of ['SIGINT', 'SIGTERM'] as const) {
  process.on(sig, () => {
    void Promise.all([server.close(), conference?.close(), callFrame?.close()]).then(() => process.exit(0));
  });
}
