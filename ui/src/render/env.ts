// What a frame may read besides its inputs. Everything here is resolved before drawing starts,
// so a drawer never touches the page.

export interface RenderEnv {
  /** Design tokens by name ("--accent"), resolved to their values (canvas drawing cannot use var()). */
  tokens: Readonly<Record<string, string>>;
}
