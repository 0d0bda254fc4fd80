#!/usr/bin/python3
"""Lists what a screen reader finds without a name in the running client.

Signs in as each demo role and visits the login screen, the home screen, the
sub-menu of every module, every screen a sub-menu opens (and the empty form
its title bar creates), the connection information and the settings; on each
screen it prints every push button, text field, check box (and the like) whose
accessible name is empty, and every name with a doubled space, the trace of an
"&" taken for a keyboard mnemonic ("Cours  planning"). The last line counts
them: "unnamed N, suspect M on S screens".

Runs inside the session that gui_run.sh prepares (server with demo data, Xvfb,
D-Bus, accessibility bus, client), from the worktree:
    ../shared/tools/gui_run.sh build scripts/a11y_probe.py
KELUMO_TOOLS points to the folder holding a11y.py when it is not ../shared/tools.
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.environ.get("KELUMO_TOOLS", os.path.join(HERE, "..", "..", "shared", "tools"))
sys.path.insert(0, TOOLS)
import a11y  # noqa: E402
import pyatspi  # noqa: E402

PASSWORD = os.environ["KELUMO_DEMO_PASSWORD"]
ROLES = ["superadmin@kelumo.demo", "admin@kelumo.demo", "coach1@kelumo.demo", "membre01@kelumo.demo"]
# Controls a user acts on: each must say what it is.
CONTROLS = {"push button", "toggle button", "check box", "radio button", "text", "password text",
            "entry", "spin button"}
TITLE_BAR_HEIGHT = 60

seen_screens = 0
unnamed_total = 0
suspect_total = 0


def wait_until(predicate, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        try:
            if predicate():
                return True
        except Exception:
            pass
        time.sleep(0.2)
    return False


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def describe(node):
    """Enough to find the control in the code: its tooltip, its object name
    when the bridge gives it, where it sits and what contains it."""
    parts = []
    try:
        ident = node.get_accessible_id() if hasattr(node, "get_accessible_id") else ""
        if ident:
            parts.append("id=" + ident)
    except Exception:
        pass
    if node.description:
        parts.append("tooltip=" + repr(node.description))
    try:
        x, y, w, h = extents(node)
        parts.append(f"at {x},{y} {w}x{h}")
    except Exception:
        pass
    chain, parent = [], node.parent
    while parent is not None and len(chain) < 4:
        if parent.name:
            chain.append(parent.name)
        parent = parent.parent
    if chain:
        parts.append("in " + " < ".join(repr(c) for c in chain))
    return ", ".join(parts)


def back_button(root):
    for n in a11y.find_all(root, role="push button"):
        if n.name == "Retour" or (not n.name and n.description == "Retour"):
            return n
    return None


def title(root):
    """The screen's title: the left-most label of the title bar."""
    best = None
    for n in a11y.find_all(root, role="label"):
        try:
            x, y, w, h = extents(n)
            if y < TITLE_BAR_HEIGHT and n.name and (best is None or x < best[0]):
                best = (x, n.name)
        except Exception:
            pass
    return best[1] if best else ""


def report(root, who, screen):
    global seen_screens, unnamed_total, suspect_total
    seen_screens += 1
    unnamed, suspect = [], []
    for n in a11y.nodes(root):
        try:
            role = n.getRoleName()
            name = n.name or ""
        except Exception:
            continue
        if role in CONTROLS and not name.strip():
            unnamed.append(f"  unnamed {role}: {describe(n)}")
        if "  " in name:
            suspect.append(f"  suspect {role} {name!r}: {describe(n)}")
    unnamed_total += len(unnamed)
    suspect_total += len(suspect)
    print(f"{who} | {screen} | unnamed {len(unnamed)}, suspect {len(suspect)}")
    for line in unnamed + suspect:
        print(line)
    sys.stdout.flush()


def go_back(root):
    node = back_button(root)
    if node is None:
        return False
    before = title(root)
    a11y.press(node)
    return wait_until(lambda: title(root) != before)


def body_buttons(root):
    """The push buttons under the title bar, in reading order."""
    out = []
    for n in a11y.find_all(root, role="push button"):
        try:
            x, y, w, h = extents(n)
            if y > TITLE_BAR_HEIGHT and w > 0:
                out.append(((y, x), n))
        except Exception:
            pass
    return [n for _, n in sorted(out, key=lambda item: item[0])]


def press_and_wait(root, node, expected=None):
    before = title(root)
    a11y.press(node)
    if expected is not None:
        return wait_until(lambda: title(root) == expected)
    return wait_until(lambda: title(root) != before)


def visit_settings(root, who):
    entry = a11y.wait(root, role="push button", name="Paramètres & Mises à jour", timeout=2)
    if entry is None:
        entry = a11y.wait(root, role="push button", contains="Paramètres", timeout=1)
    if entry is not None and press_and_wait(root, entry, "Paramètres de l'application"):
        report(root, who, "Paramètres de l'application")
        go_back(root)


def title_bar_buttons(root):
    out = []
    for n in a11y.find_all(root, role="push button"):
        try:
            x, y, w, h = extents(n)
            if y < TITLE_BAR_HEIGHT and w > 0:
                out.append(n)
        except Exception:
            pass
    return out


def visit_entries(root, who, menu):
    """Opens every enabled entry of the sub-menu shown, and the new-record form
    of the screen it opens."""
    labels = [n.name for n in body_buttons(root) if n.name and "Paramètres" not in n.name]
    for label in labels:
        entry = next((n for n in body_buttons(root) if n.name == label), None)
        if entry is None or pyatspi.STATE_ENABLED not in entry.getState().getStates():
            continue
        if not press_and_wait(root, entry):
            continue
        screen = title(root)
        time.sleep(1.5)  # the screen loads its rows
        report(root, who, screen)
        create = next((n for n in title_bar_buttons(root)
                       if (n.name or n.description or "").startswith(("Nouve", "Créer"))), None)
        if create is not None and pyatspi.STATE_ENABLED in create.getState().getStates():
            if press_and_wait(root, create):
                time.sleep(1.0)
                report(root, who, title(root) + " (from " + screen + ")")
                go_back(root)
                wait_until(lambda: title(root) == screen)
        go_back(root)
        wait_until(lambda: title(root) == menu)


def visit_modules(root, who, home):
    tiles = body_buttons(root)
    for index in range(len(tiles)):
        tiles = body_buttons(root)
        if index >= len(tiles):
            break
        tile = tiles[index]
        label = tile.name or tile.description or f"tile {index}"
        if pyatspi.STATE_ENABLED not in tile.getState().getStates():
            print(f"{who} | {label} | disabled")
            continue
        if not press_and_wait(root, tile):
            print(f"{who} | {label} | opens nothing")
            continue
        menu = title(root)
        report(root, who, "sub-menu " + menu)
        visit_entries(root, who, menu)
        if any("Paramètres" in (n.name or "") for n in body_buttons(root)):
            visit_settings(root, who)
        go_back(root)
        wait_until(lambda: title(root) == home)


def visit_connection_info(root, who):
    info = a11y.wait(root, role="push button", name="Infos de connexion", timeout=2)
    if info is None:
        return
    if not press_and_wait(root, info, "Infos de connexion"):
        return
    report(root, who, "Infos de connexion")
    settings = a11y.wait(root, role="push button", contains="Paramètres", timeout=3)
    if settings is not None and press_and_wait(root, settings, "Paramètres de l'application"):
        report(root, who, "Paramètres de l'application (from Infos de connexion)")
        go_back(root)
    go_back(root)


def main():
    root = a11y.app()
    if not a11y.wait(root, role="push button", name="Se connecter", timeout=20):
        print("no login screen")
        return 1
    report(root, "-", "login")
    for email in ROLES:
        a11y.login(root, email, PASSWORD)
        if not a11y.wait(root, role="push button", name="Déconnexion", timeout=20):
            print(f"{email} | no home screen")
            continue
        # The dashboard fills in once the statistics are in.
        wait_until(lambda: len(body_buttons(root)) > 0, timeout=10)
        home = title(root)
        report(root, email, "home")
        visit_modules(root, email, home)
        visit_connection_info(root, email)
        a11y.press(a11y.wait(root, role="push button", name="Déconnexion"))
        a11y.wait(root, role="push button", name="Se connecter", timeout=10)
        wait_until(lambda: a11y.find_all(root, role="password text"))
    print(f"unnamed {unnamed_total}, suspect {suspect_total} on {seen_screens} screens")
    return 0


if __name__ == "__main__":
    sys.exit(main())
