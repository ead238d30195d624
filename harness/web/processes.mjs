// Time and child processes for the browser tests: the one sleep, waiting
// for a condition, a busy machine, and ending a child process. Nothing
// here fails a test by itself but until(), which names what it waited for.
import { spawn } from 'node:child_process';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until condition() holds (it may be async), or fails naming what.
// Timed on the monotonic clock: the wall clock of a virtual machine can
// step ahead by many seconds (seen here: a 30 s wait given up after 3 s).
export async function until(condition, what, timeout = 10000) {
  const deadline = performance.now() + timeout;
  while (!(await condition())) {
    if (performance.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// How long a child asked to end may take before it is killed, and how long
// its exit may take to be heard once killed: an exit this process never
// hears of must not hold the tests.
const END_BOUND = 5000;  // ms

const exited = (child) => child.exitCode !== null || child.signalCode !== null;

function exit(child, bound) {
  if (exited(child)) return Promise.resolve(true);
  return new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), bound);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve(true);
    });
  });
}

function signal(child, name, group) {
  try {
    if (group) process.kill(-child.pid, name);
    else child.kill(name);
  } catch {
    // Gone already.
  }
}

// Ends a child process and resolves once it has gone (within the bounds);
// never fails. `gently`: asked first (SIGTERM), killed only if it has not
// ended within END_BOUND. `group`: the child was spawned detached, and its
// whole process group goes with it, helpers that outlive it included.
export async function endChild(child, { gently = false, group = false } = {}) {
  if (gently && !exited(child)) {
    signal(child, 'SIGTERM', group);
    await exit(child, END_BOUND);
  }
  if (!exited(child) || group) signal(child, 'SIGKILL', group);
  await exit(child, END_BOUND);
}

// A busy machine, as players have: `count` processes spinning beside the
// browser until the returned stop is called.
export function busyLoops(count = 2) {
  const loops = Array.from({ length: count }, () =>
    spawn(process.execPath, ['-e', 'for (;;);'], { stdio: 'ignore' }));
  return () => Promise.all(loops.map((loop) => endChild(loop)));
}
