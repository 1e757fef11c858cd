// Where a bench's main-thread time goes: with PROFILE=1 a bench records a CPU profile and a trace
// of its measured phase and prints the costliest renderer events and script functions by self time.

/** Starts recording on a CDP session of the page; the returned function stops and prints. */
export async function startProfile(cdp, label) {
  if (process.env.PROFILE === 'alloc') return startAllocationProfile(cdp, label);
  const events = [];
  const onData = ({ value }) => events.push(...value);
  cdp.on('Tracing.dataCollected', onData);
  // PROFILE=trace records the trace alone: the sampling profiler inflates script time several-fold
  const sampling = process.env.PROFILE !== 'trace';
  if (sampling) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  await cdp.send('Tracing.start', {
    // PROFILE_CATEGORIES adds trace categories, e.g. disabled-by-default-devtools.timeline.invalidationTracking
    // blink.user_timing: the page's own marks (the message-list bench marks its long frames)
    categories: ['devtools.timeline,v8,blink,blink.user_timing,disabled-by-default-devtools.timeline', process.env.PROFILE_CATEGORIES].filter(Boolean).join(','),
    transferMode: 'ReportEvents',
  });
  return async () => {
    const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    await done;
    cdp.off('Tracing.dataCollected', onData);
    const profile = sampling ? (await cdp.send('Profiler.stop')).profile : null;
    // PROFILE_FILE keeps the raw trace for a closer look (e.g. in the browser's performance panel)
    // (one file per measured phase: the label is added before the extension)
    if (process.env.PROFILE_FILE) {
      const file = process.env.PROFILE_FILE.replace(/(\.json)?$/, `-${label.replace(/\W+/g, '-')}.json`);
      (await import('node:fs')).writeFileSync(file, JSON.stringify({ traceEvents: events }));
    }
    if (profile && process.env.PROFILE_FILE) {
      const file = process.env.PROFILE_FILE.replace(/(\.json)?$/, `-${label.replace(/\W+/g, '-')}.cpuprofile`);
      (await import('node:fs')).writeFileSync(file, JSON.stringify(profile));
    }
    printTrace(label, events);
    if (profile) printProfile(label, profile);
    return events;
  };
}

function top(map, n) {
  return [...map.entries()].sort((a, b) => b[1] - a[1]).slice(0, n);
}

/** Self time of complete events on the renderer's main thread, by event name. */
function printTrace(label, events) {
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  if (!main) return console.log(`${label}: no renderer main thread in the trace`);
  const list = events
    .filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === 'X' && typeof e.dur === 'number')
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const self = new Map();
  const stack = [];
  let tasks = 0;
  for (const e of list) {
    while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= e.ts) stack.pop();
    const parent = stack[stack.length - 1];
    if (parent) self.set(parent.name, (self.get(parent.name) ?? 0) - e.dur);
    else tasks += e.dur;
    self.set(e.name, (self.get(e.name) ?? 0) + e.dur);
    stack.push(e);
  }
  console.log(`${label}: renderer main thread ${(tasks / 1000).toFixed(0)} ms in top-level events; self time by event (ms):`);
  for (const [name, us] of top(self, 14)) console.log(`  ${(us / 1000).toFixed(1).padStart(8)}  ${name}`);
  if (process.env.PROFILE_LONG) {
    // the longest top-level tasks, each with the events that took most of it
    const tops = [];
    const open = [];
    for (const e of list) {
      while (open.length && open[open.length - 1].e.ts + open[open.length - 1].e.dur <= e.ts) open.pop();
      if (!open.length) tops.push({ e, parts: new Map() });
      else if (open.length <= 3) {
        const t = tops[tops.length - 1];
        const d = e.args?.data ?? {};
        const k = `${'  '.repeat(open.length - 1)}${e.name}${d.functionName ? ' ' + d.functionName : ''}${d.type ? ' ' + d.type : ''}`;
        t.parts.set(k, (t.parts.get(k) ?? 0) + e.dur);
      }
      open.push({ e });
    }
    console.log(`${label}: the longest tasks (ms):`);
    for (const t of tops.sort((a, b) => b.e.dur - a.e.dur).slice(0, Number(process.env.PROFILE_LONG) || 6)) {
      console.log(`  ${(t.e.dur / 1000).toFixed(1)} ${t.e.name}: ${[...t.parts].filter(([, us]) => us > 1500).map(([k, us]) => `\n      ${(us / 1000).toFixed(1)} ${k}`).join('')}`);
    }
  }
  // script entered from the event loop, by what entered it
  const calls = new Map();
  for (const e of list) {
    if (e.name !== 'FunctionCall' && e.name !== 'TimerFire' && e.name !== 'EventDispatch' && e.name !== 'FireAnimationFrame') continue;
    const d = e.args?.data ?? {};
    const where = d.functionName || d.type || d.url?.split('/').pop() || '';
    const key = `${e.name} ${where}${d.lineNumber ? `:${d.lineNumber}` : ''}`;
    calls.set(key, (calls.get(key) ?? 0) + e.dur);
  }
  console.log(`${label}: script entry points, inclusive (ms):`);
  for (const [name, us] of top(calls, 12)) console.log(`  ${(us / 1000).toFixed(1).padStart(8)}  ${name}`);
}

/** Self time of script functions, by function and file. */
function printProfile(label, profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const node = byId.get(id);
    const f = node.callFrame;
    const file = f.url.split('/').pop() || '(native)';
    const key = `${f.functionName || '(anonymous)'} ${file}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
    self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0));
  });
  console.log(`${label}: script self time by function (ms):`);
  for (const [name, us] of top(self, 20)) console.log(`  ${(us / 1000).toFixed(1).padStart(8)}  ${name}`);
  if (!process.env.PROFILE_INCLUSIVE) return;
  // inclusive: each sample counts once for every distinct function on its stack
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const name = (n) => `${n.callFrame.functionName || '(anonymous)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber + 1}`;
  const total = new Map();
  profile.samples.forEach((id, i) => {
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const node = byId.get(at);
      if (!node.callFrame.url) continue;
      seen.add(name(node));
    }
    for (const k of seen) total.set(k, (total.get(k) ?? 0) + (profile.timeDeltas[i] ?? 0));
  });
  console.log(`${label}: script inclusive time by function (ms):`);
  for (const [k, us] of top(total, Number(process.env.PROFILE_INCLUSIVE) || 40)) console.log(`  ${(us / 1000).toFixed(1).padStart(8)}  ${k}`);
}

/**
 * Records the renderer main thread's tasks; the returned function stops and gives each task's own
 * thread time in ms, which a busy machine inflates much less than frame intervals.
 */
export async function startTaskTimes(cdp) {
  const events = [];
  const onData = ({ value }) => events.push(...value);
  cdp.on('Tracing.dataCollected', onData);
  await cdp.send('Tracing.start', { categories: 'toplevel,devtools.timeline,disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
  return async () => {
    const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    await done;
    cdp.off('Tracing.dataCollected', onData);
    const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
    if (!main) return [];
    return events
      .filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === 'X' && e.name === 'RunTask' && typeof e.tdur === 'number')
      .map((e) => e.tdur / 1000);
  };
}

/** Figures of task thread times: how many took longer than a frame, and the longest. */
export function taskStats(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return {
    tasks: times.length,
    overOneFrame: times.filter((t) => t > 16.7).length,
    p99: (sorted[Math.floor(0.99 * sorted.length)] ?? 0).toFixed(1),
    max: (sorted.at(-1) ?? 0).toFixed(1),
  };
}

/**
 * For each performance mark named `prefix` and a frame's length in ms (made by the page when a
 * frame came late), one line: that length and the main thread's events in the
 * frame, the longest first (nested ones indented by one step, down to two levels).
 */
export function printMarkedFrames(events, prefix, limit = 12) {
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  if (!main) return;
  const list = events.filter((e) => e.pid === main.pid && e.tid === main.tid && e.ph === 'X' && typeof e.dur === 'number').sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const marks = events.filter((e) => e.name?.startsWith(`${prefix} `) && e.pid === main.pid && e.tid === main.tid).sort((a, b) => a.ts - b.ts);
  for (const m of marks.slice(0, limit)) {
    const length = Number(m.name.slice(prefix.length + 1)) || 0;
    const from = m.ts - length * 1000;
    const parts = new Map();
    const open = [];
    for (const e of list) {
      if (e.ts + e.dur < from || e.ts > m.ts) continue;
      while (open.length && open[open.length - 1] <= e.ts) open.pop();
      if (open.length < 3) {
        const d = e.args?.data ?? {};
        const k = `${open.length ? '+' : ''}${e.name}${d.type ? ' ' + d.type : d.functionName ? ' ' + d.functionName : ''}`;
        parts.set(k, (parts.get(k) ?? 0) + Math.min(e.ts + e.dur, m.ts) - Math.max(e.ts, from));
      }
      open.push(e.ts + e.dur);
    }
    const top = [...parts].filter(([, us]) => us >= 500).sort((a, b) => b[1] - a[1]).slice(0, 8);
    console.log(`  ${length.toFixed(1)} ms: ${top.map(([k, us]) => `${k} ${(us / 1000).toFixed(1)}`).join(', ')}`);
  }
}

/**
 * PROFILE=alloc: where the measured phase allocates, by function and file (sampled every 16 KB; what
 * was collected again counts too, since collections are what the allocation costs).
 */
async function startAllocationProfile(cdp, label) {
  await cdp.send('HeapProfiler.enable');
  await cdp.send('HeapProfiler.startSampling', { samplingInterval: 16384, includeObjectsCollectedByMajorGC: true, includeObjectsCollectedByMinorGC: true });
  return async () => {
    const { profile } = await cdp.send('HeapProfiler.stopSampling');
    const self = new Map();
    let total = 0;
    const walk = (node) => {
      const f = node.callFrame;
      const key = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop() || '(native)'}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
      self.set(key, (self.get(key) ?? 0) + node.selfSize);
      total += node.selfSize;
      node.children.forEach(walk);
    };
    walk(profile.head);
    console.log(`${label}: ${(total / 1e6).toFixed(1)} MB allocated; by function (MB):`);
    for (const [name, bytes] of top(self, 25)) console.log(`  ${(bytes / 1e6).toFixed(2).padStart(8)}  ${name}`);
    return [];
  };
}
