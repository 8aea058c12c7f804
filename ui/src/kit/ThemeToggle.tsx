import { useEffect, useState } from "react";
import { IconMoon, IconSun } from "./icons";
import { currentTheme, onThemeApplied, toggleTheme } from "./theme";

// The sun switches to light, the moon to dark. It follows changes made elsewhere too (another
// window's toggle), so its icon and title always name the switch it will make.
export function ThemeToggle() {
  const [theme, setTheme] = useState(currentTheme);
  useEffect(() => onThemeApplied(setTheme), []);
  const dark = theme === "dark";
  return (
    <button
      type="button"
      className="icon-btn"
      title={dark ? "Switch to light mode" : "Switch to dark mode"}
      onClick={() => setTheme(toggleTheme())}
    >
      {dark ? <IconSun /> : <IconMoon />}
    </button>
  );
}
