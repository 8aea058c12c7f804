// The export in the program's export engine: the studio hands the job over, shows the progress
// the engine's page sends, and hears how the run ended from the program. A program without an
// engine, or one that fails to start, leaves the export to the studio's own page.
import { exportEngineCancel, exportEngineStart } from "../../bridge/commands";
import type { CancelToken, ExportResult } from "../../export";
import { listen, type UnlistenFn } from "../../framework/events";
import type { ExportChoice } from "./ExportDialog";
import type { SentInputs } from "./sent";

export const ENGINE_PROGRESS_EVENT = "export-engine://progress";
export const ENGINE_ENDED_EVENT = "export-engine://ended";

/** What the engine's page exports: the studio's inputs as sent, and where the recording's files are. */
export interface EngineJob {
  dir: string;
  /** The recording's name as the library shows it. */
  name: string;
  inputs: SentInputs;
  choice: ExportChoice;
  path: string;
}

/** The result of a run, with the engine that made it ("Chromium 156"). */
export type EngineResult = ExportResult & { engine: string };

export interface EngineProgress {
  progress: number;
  stage: string;
}

/** What the program sends when a run ends; `started` is false when the engine never took the page. */
export type EngineEnded = { ok: true; result: EngineResult } | { ok: false; error: string; started: boolean };

/** "unavailable": the export must run here; `failedStart` when an engine was found but did not start (the reason quotes its last words). */
export type EngineOutcome =
  { kind: "done"; result: EngineResult } | { kind: "unavailable"; reason: string; failedStart: boolean };

export interface ExportEngine {
  /** Resolves with the result, or "unavailable" when the export must run here; rejects with the run's failure. */
  run(job: EngineJob, onProgress: (progress: number, stage: string) => void, token: CancelToken): Promise<EngineOutcome>;
}

export interface EngineTransport {
  start(job: EngineJob): Promise<void>;
  cancel(): Promise<void>;
  listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn>;
}

const programTransport: EngineTransport = {
  start: exportEngineStart,
  cancel: exportEngineCancel,
  listen: (event, handler) => listen(event, (e) => handler(e.payload as never)),
};

/**
 * The longest the studio waits for a word of the engine (its progress or its end). The program
 * ends a run whose engine does not take its job or stops reporting well before this; this bound
 * holds when the program's own word is lost too.
 */
export const ENGINE_SILENCE_MS = 90_000;

export function exportEngine(transport: EngineTransport = programTransport, silenceMs = ENGINE_SILENCE_MS): ExportEngine {
  return {
    async run(job, onProgress, token) {
      let ended: (payload: EngineEnded) => void = () => {};
      const end = new Promise<EngineEnded>((resolve) => (ended = resolve));
      let silence: ReturnType<typeof setTimeout> | undefined;
      const heard = () => {
        clearTimeout(silence);
        silence = setTimeout(() => {
          void transport.cancel().catch(() => {});
          const seconds = Math.round(silenceMs / 1000);
          ended({
            ok: false,
            started: true,
            error: `The export engine stopped answering: nothing heard from it for ${seconds} s.`,
          });
        }, silenceMs);
      };
      // Listening first: a run that fails at once must not end unheard.
      const unlisten = [
        await transport.listen<EngineEnded>(ENGINE_ENDED_EVENT, (payload) => ended(payload)),
        await transport.listen<EngineProgress>(ENGINE_PROGRESS_EVENT, (p) => {
          heard();
          onProgress(p.progress, p.stage);
        }),
      ];
      const cancel = () => void transport.cancel().catch(() => {});
      try {
        try {
          await transport.start(job);
        } catch (error) {
          return { kind: "unavailable", reason: String(error), failedStart: false };
        }
        token.signal?.addEventListener("abort", cancel);
        if (token.cancelled) cancel();
        heard();
        const outcome = await end;
        if (outcome.ok) return { kind: "done", result: outcome.result };
        if (!outcome.started) return { kind: "unavailable", reason: outcome.error, failedStart: true };
        throw new Error(outcome.error);
      } finally {
        clearTimeout(silence);
        token.signal?.removeEventListener("abort", cancel);
        unlisten.forEach((stop) => stop());
      }
    },
  };
}

const H264_PROFILES: Record<string, string> = { "42": "Constrained Baseline", "4d": "Main", "64": "High" };

/** "H.264 High" from "avc1.640028"; the codec string itself for anything else. */
export function codecLabel(codec: string | undefined): string {
  const match = /^avc1\.([0-9a-f]{2})/i.exec(codec ?? "");
  if (!match) return codec ?? "H.264";
  return `H.264 ${H264_PROFILES[match[1].toLowerCase()] ?? match[1]}`;
}

/** The browser engine a page runs in, from its user agent: "Chromium 156". */
export function engineName(userAgent: string): string {
  const qt = /QtWebEngine\/(\d+\.\d+)/.exec(userAgent);
  const chrome = /Chrome\/(\d+)/.exec(userAgent);
  const chromium = chrome ? `Chromium ${chrome[1]}` : "the web view";
  return qt ? `Qt WebEngine ${qt[1]} (${chromium})` : chromium;
}
