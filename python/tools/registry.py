"""Checks (--check) or rewrites (--write) the property table of camdb/_registry.py
against the repository's list: python3 python/tools/registry.py --check REPO."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "src"))

from camdb._registry import main  # noqa: E402

sys.exit(main(sys.argv[1:]))
