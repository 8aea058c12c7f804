import { useState, type ReactNode } from "react";
import { AccordionSection } from "../../kit";

/** Draws one of a panel's folding sections: its key, title, hint, count and body. */
export type SectionDrawer<K extends string> = (key: K, title: string, hint: string, count: number, body: ReactNode) => ReactNode;

/** The open or closed state of a panel's sections, starting as given, and the drawer of each. */
export function useAccordion<K extends string>(firstOpen: Record<K, boolean>): SectionDrawer<K> {
  const [open, setOpen] = useState(firstOpen);
  return (key, title, hint, count, body) => (
    <AccordionSection
      title={title}
      hint={hint}
      count={count}
      open={open[key]}
      onToggle={() => setOpen((o) => ({ ...o, [key]: !o[key] }))}
    >
      {body}
    </AccordionSection>
  );
}
