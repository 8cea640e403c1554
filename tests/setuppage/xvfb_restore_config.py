#!/usr/bin/env python3
"""A backup restored with its configuration from the setup page's File menu in RaveloConsole's
administration console on a virtual X display (run under xvfb-run). The site's profile proposes
the backup, made with 7za beforehand: its "Config" folder holds a profile that shows the replay
page and a mark of its own. The operator opens "File", "Restore a backup", Browse (the proposed
file, Return), ticks "Restore configuration", Next, Next. The wizard's loop lies on the setup
page's stack while the pages close for the restore: the console stays, the restore is reported,
the pages come back with the replay page of the restored profile, and SIGTERM then ends the console
with exit code 0, its profile still the restored one. Screenshots of the whole screen go to
<build>/screenshots.

usage: xvfb_restore_config.py <program folder> <screenshot folder>"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "console"))
from xvfb_programs import read, screenshot, wait_for  # noqa: E402
from xvfb_smoke import click, wait_new_window, wait_windows_gone, windows_of, xdotool  # noqa: E402
from xvfb_setup_page import run_administration_console  # noqa: E402

MARK = "restored from the backup"


def main():
    programs, shots = sys.argv[1], sys.argv[2]
    state = {}

    def prepare(root):
        # The backup: a profile of the site that shows the replay page, as 7za packs "Config".
        source = os.path.join(root, "backup-source")
        os.makedirs(os.path.join(source, "Config"))
        with open(os.path.join(source, "Config", "Ravelo.ini"), "w") as profile:
            profile.write("[General]\nReplayer=2001\n[Restored]\nMark=%s\n" % MARK)
        archive = os.path.join(root, "site.qvk")
        subprocess.run(["7za", "a", "-ssw", archive, "Config"], cwd=source, check=True, stdout=subprocess.DEVNULL)
        state["archive"] = archive
        # The site's own profile proposes that file and restores only the configuration.
        os.makedirs(os.path.join(root, "data", "Config"), exist_ok=True)
        with open(os.path.join(root, "data", "Config", "Ravelo.ini"), "w") as profile:
            profile.write("[Modules\\Administrator]\nLastRestoreBackupFile=%s\nRestoreEvents=0\nRestorePrint=0\n"
                          % archive)
        state["root"] = root

    def shown(pid, frame, failures):
        root = state["root"]
        out = root + "/pad.out"
        # "File", then its first entry, "Restore a backup".
        before = windows_of(pid)
        click(35, 8)
        if not wait_new_window(pid, before):
            failures.append("the File menu did not open")
            return
        screenshot(shots, "xvfb-restore-file-menu")
        with_menu = windows_of(pid)
        xdotool("key", "Down", "Return")
        if not wait_new_window(pid, with_menu):
            failures.append("the File menu opened no restore wizard")
            return
        wizards = windows_of(pid) - with_menu
        wizard = max(wizards, key=int)
        screenshot(shots, "xvfb-restore-wizard")
        shape = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", wizard).split())
        x, y, width, height = (int(shape[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
        # Browse, at the file name's right; the file dialog proposes the last restore.
        shown_before = windows_of(pid)
        click(x + width - 52, y + 105)
        if not wait_new_window(pid, shown_before):
            failures.append("Browse opened no file dialog")
            return
        screenshot(shots, "xvfb-restore-file-dialog")
        dialogs = windows_of(pid) - shown_before
        xdotool("key", "Return")
        if not wait_windows_gone(pid, dialogs):
            failures.append("the file dialog stayed")
            return
        # "Restore configuration", the third box; then Next twice, left of Cancel at the bottom:
        # the confirmation, then the restore (the clicks reach the wizard in their order).
        click(x + 19, y + 184)
        screenshot(shots, "xvfb-restore-ticked")
        click(x + width - 147, y + height - 20)
        screenshot(shots, "xvfb-restore-confirm")
        click(x + width - 147, y + height - 20)
        if not wait_for(out, "has been restored", 60):
            failures.append("no restore was reported")
        # The wizard ends itself once the pages are back.
        if not wait_windows_gone(pid, wizards, 60):
            failures.append("the restore wizard stayed")
        screenshot(shots, "xvfb-restore-done")
        try:
            os.kill(pid, 0)
        except OSError:
            failures.append("the console ended with the restore")
        if "munmap_chunk" in read(out) or "AddressSanitizer" in read(out):
            failures.append("the console reported a memory fault")

    def ended_with(root, failures):
        profile = read(os.path.join(root, "data", "Config", "Ravelo.ini"))
        if "Mark=" + MARK not in profile or "Replayer=2001" not in profile:
            failures.append("the restored profile is not in place:\n" + profile)

    return run_administration_console(programs, shots, "restore-config", shown, prepare=prepare, ended_with=ended_with)


if __name__ == "__main__":
    sys.exit(main())
