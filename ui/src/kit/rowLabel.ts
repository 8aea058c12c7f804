import { createContext, useContext } from "react";

// A row's label is the name of the control beside it, which shows no label of its own: the row
// hands its label down, and each kit control inside names itself by it.
export interface RowLabel {
  /** The id of the row's label element (its hint mark included). */
  id: string;
  /** The label's text, when it is plain text. */
  text?: string;
}

export const RowLabelContext = createContext<RowLabel | undefined>(undefined);

/** The label of the row around the caller, if any. */
export function useRowLabel(): RowLabel | undefined {
  return useContext(RowLabelContext);
}

/** The naming attributes of a control without a name of its own: the row's text, else its label element. */
export function rowName(row: RowLabel | undefined, named: boolean): { "aria-label"?: string; "aria-labelledby"?: string } {
  if (named || !row) return {};
  return row.text ? { "aria-label": row.text } : { "aria-labelledby": row.id };
}
