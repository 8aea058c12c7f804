// Runs a call whose failure, thrown or rejected, the caller has no one to tell: the promise
// always resolves.
export async function settled(call: () => Promise<unknown>): Promise<void> {
  try {
    await call();
  } catch {
    // dropped on purpose
  }
}
