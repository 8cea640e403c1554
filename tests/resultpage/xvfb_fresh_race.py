"""What the single-race runs beside the points day share: on a fresh data folder of a new
installation, the administration console with the points day's event, its group of two races and
their competitors made, then the run's own steps."""
from xvfb_points_day import competitors, event, group
from xvfb_race_day import installation
from xvfb_setup_page import run_administration_console


def run_fresh_race(programs, shots, name, steps):
    """steps(console pid, root folder, failures) after the event, group and competitors; the
    run's exit code."""
    roots = []

    def day(pid, frame, failures):
        event(pid, failures)
        group(pid, shots, failures)
        competitors(pid, roots[0], shots, failures)
        steps(pid, roots[0], failures)

    return run_administration_console(programs, shots, name, day, roots.append, folder=installation)
