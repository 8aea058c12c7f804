// Every window loads this page; the window's label decides its view. Views are added per area.
export function App() {
  return null;
}
