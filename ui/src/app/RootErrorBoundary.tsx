import { Component, type CSSProperties, type ReactNode } from "react";

// Around every root view: a view that throws while rendering shows what failed instead of
// leaving its window blank (or, on the transparent windows, invisible).

export const ROOT_FAILURE_TITLE = "This window stopped working";

interface State {
  error: unknown;
  failed: boolean;
}

const box: CSSProperties = {
  position: "fixed",
  inset: 0,
  overflow: "auto",
  padding: "var(--s3)",
  display: "flex",
  flexDirection: "column",
  gap: "var(--s1)",
  background: "var(--bg)",
  color: "var(--text)",
  userSelect: "text",
};

function failureText(error: unknown): string {
  if (error instanceof Error) return error.stack || `${error.name}: ${error.message}`;
  return String(error);
}

export class RootErrorBoundary extends Component<{ children?: ReactNode }, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div role="alert" style={box}>
        <strong style={{ color: "var(--danger)" }}>{ROOT_FAILURE_TITLE}</strong>
        <pre style={{ whiteSpace: "pre-wrap", font: "12px/1.5 monospace" }}>{failureText(this.state.error)}</pre>
      </div>
    );
  }
}
