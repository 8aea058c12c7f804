import type { Plugin } from "vite";

// The launcher is the window on screen at start. Its view's modules are otherwise asked for only
// once the entry has arrived and run; hinted in the page's head they come with the entry. The
// head's script reads the window's label, so the other windows fetch nothing more.

type Chunk = { type: "chunk"; fileName: string; imports: string[]; isEntry: boolean; facadeModuleId: string | null };
type Bundle = Record<string, Chunk | { type: "asset" }>;

// The view's chunk and every chunk it imports, the entry left out (the page loads it anyway).
export function viewModules(bundle: Bundle, view: string): string[] {
  const root = Object.values(bundle).find((c): c is Chunk => c.type === "chunk" && !!c.facadeModuleId?.endsWith(view));
  const files: string[] = [];
  const visit = (name: string) => {
    const chunk = bundle[name];
    if (!chunk || chunk.type !== "chunk" || chunk.isEntry || files.includes(name)) return;
    files.push(name);
    chunk.imports.forEach(visit);
  };
  if (root) visit(root.fileName);
  return files;
}

export function preloadScript(label: string, files: string[]): string {
  return (
    `if (window.__PELKO_RUNTIME__ && window.__PELKO_RUNTIME__.label === ${JSON.stringify(label)}) ` +
    `for (const href of ${JSON.stringify(files.map((f) => "/" + f))}) { ` +
    `const link = document.createElement("link"); link.rel = "modulepreload"; link.crossOrigin = ""; ` +
    `link.href = href; document.head.appendChild(link); }`
  );
}

export function preloadLauncher(): Plugin {
  return {
    name: "pelko-preload-launcher",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      // Ahead of the entry and the style sheet: an inline script after a style sheet waits for it.
      handler(html, context) {
        const files = context.bundle ? viewModules(context.bundle as Bundle, "/src/launcher/LauncherView.tsx") : [];
        if (files.length === 0) return html;
        const entry = html.indexOf('<script type="module"');
        if (entry < 0) return html;
        return `${html.slice(0, entry)}<script>${preloadScript("launcher", files)}</script>\n    ${html.slice(entry)}`;
      },
    },
  };
}
