#!/usr/bin/env python3
"""The layering check on small trees: each rule fails its tree, and a clean tree passes."""

import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).with_name("layering.py")

# (what, files of the tree, expected exit code, texts the output must contain)
CASES = [
    ("clean tree", {"src/recorder/a.cpp": '#include "framework/x.h"\n#include <vector>\n',
                    "src/lib/b.cpp": '#include "recorder/a.h"\n'}, 0, ["recorder -> framework (1)"]),
    ("recorder includes lib", {"src/recorder/a.cpp": '#include "lib/commands.h"\n'}, 1,
     ['src/recorder/a.cpp:1: recorder includes "lib/commands.h"']),
    ("config includes app", {"config/c.cpp": '\n#include "app/startup.h"\n'}, 1,
     ['config/c.cpp:2: config includes "app/startup.h"']),
    ("thumbs includes lib from a header", {"src/thumbs/t.h": '#  include "lib/x.h"\n'}, 1,
     ['thumbs includes "lib/x.h"']),
    ("program code includes unistd.h", {"src/audio/w.cpp": "#include <unistd.h>\n"}, 1,
     ["src/audio/w.cpp:1: <unistd.h>"]),
    ("program code includes an X11 header", {"src/recordings_folder/f.cpp": "#include <X11/Xlib.h>\n"}, 1,
     ["<X11/Xlib.h>"]),
    ("program code includes a Qt header", {"src/lib/q.cpp": "#include <QWidget>\n"}, 1, ["<QWidget>"]),
    ("program code includes sys/stat.h", {"src/thumbs/s.cpp": "#include <sys/stat.h>\n"}, 1, ["<sys/stat.h>"]),
    ("the framework may include the descriptor owner", {"src/framework/s.h": '#include "platform/fd/unique_fd.h"\n'},
     0, ["framework -> fd (1)"]),
    ("the framework includes a platform interface", {"src/framework/s.h": '#include "platform/files.h"\n'}, 1,
     ['src/framework/s.h:1: framework includes "platform/files.h"']),
    ("the platform may include OS headers", {"src/platform/x11/p.cpp": "#include <X11/Xlib.h>\n#include <unistd.h>\n"},
     0, []),
]


def main() -> int:
    failures = 0
    for what, files, code, texts in CASES:
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                path = Path(root) / name
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            (Path(root) / "config").mkdir(exist_ok=True)
            run = subprocess.run([sys.executable, str(CHECK), "--root", root], capture_output=True, text=True)
            missing = [t for t in texts if t not in run.stdout]
            if run.returncode != code or missing:
                failures += 1
                print(f"FAIL {what}: exit {run.returncode} (expected {code}), missing {missing}\n{run.stdout}")
            else:
                print(f"ok   {what}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
