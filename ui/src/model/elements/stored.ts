import { isRecord, type JsonRecord } from "../guards";

/** A stored element with a text id, or null: anything else is dropped from its list. */
export function storedElement(v: unknown): (JsonRecord & { id: string }) | null {
  return isRecord(v) && typeof v.id === "string" ? (v as JsonRecord & { id: string }) : null;
}
