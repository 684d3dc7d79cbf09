"""What is heard, and when: yaro in tmux, in real time, speech to a
transcript that is watched as it grows. Keys go in through a tmux control
client of our own, so that a key's moment is the write of its command."""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SAY = re.compile(r'^[0-9.]+ say "(.*)"( volume.*| pitch.*| rate.*)?$')


class Session:
    """yaro on a drive of its own in a tmux server of our own, 80 x 26."""

    def __init__(self, yaro, program, autoexec=None, env=""):
        self.work = tempfile.mkdtemp(prefix="yaro-heard-")
        drive = os.path.join(self.work, "c")
        os.makedirs(drive)
        if autoexec:
            with open(os.path.join(drive, "AUTOEXEC.BAT"), "w", newline="") as f:
                f.write("@ECHO OFF\r\n%s\r\nBRIDGE\r\n" % autoexec)
        self.transcript = os.path.join(self.work, "speech.txt")
        self.socket = "yaro-heard-%d-%d" % (os.getpid(), time.monotonic_ns())
        command = "env %s %s --drive %s --synth transcript:%s --keys fallback -- %s; sleep 60" % (
            env, yaro, drive, self.transcript, program)
        self.tmux("new-session", "-d", "-s", "b", "-x", "80", "-y", "26", command)
        self.control = subprocess.Popen(["tmux", "-L", self.socket, "-C", "attach", "-t", "b"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, text=True)
        self.seen = []  # (moment, text) of every utterance, as first seen
        self.offset = 0
        self.partial = ""

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-t", "b", "-p")

    def pane_pid(self):
        return int(self.tmux("display", "-p", "-t", "b", "#{pane_pid}").strip())

    def key(self, *keys):
        """Sends the keys; returns the moment it did."""
        moment = time.monotonic()
        self.control.stdin.write("send-keys -t b %s\n" % " ".join(keys))
        self.control.stdin.flush()
        return moment

    def literal(self, text):
        self.control.stdin.write("send-keys -t b -l '%s'\n" % text.replace("'", "'\\''"))
        self.control.stdin.flush()

    def new_lines(self):
        """The whole lines the transcript has gained since the last look."""
        try:
            with open(self.transcript) as f:
                f.seek(self.offset)
                data = f.read()
                self.offset = f.tell()
        except FileNotFoundError:
            return []
        lines = (self.partial + data).split("\n")
        self.partial = lines.pop()
        return lines

    def poll(self):
        """Takes in what the transcript has gained, each utterance stamped now."""
        lines = self.new_lines()
        now = time.monotonic()
        for line in lines:
            m = SAY.match(line)
            if m:
                self.seen.append((now, m.group(1).strip()))
            elif " silence" in line:
                self.seen.append((now, None))

    def watch(self, seconds, until=None):
        """Polls for `seconds`, or until `until(seen)` holds; whether it did."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.poll()
            if until and until(self.seen):
                return True
            time.sleep(0.0005)
        self.poll()
        return until is None

    def quiet(self, seconds=1.0, limit=60):
        """Until nothing has been said for `seconds`."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            count = len(self.seen)
            self.watch(seconds)
            if len(self.seen) == count:
                return True
        return False

    def wait_screen(self, text, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if text in self.screen():
                return True
            time.sleep(0.05)
        return False

    def close(self):
        try:
            self.control.stdin.close()
        except OSError:
            pass
        self.control.wait()
        self.tmux("kill-server")
        shutil.rmtree(self.work, ignore_errors=True)


CUT_AT_ONCE = 0.002


def heard(seen):
    """The utterances of `seen` that were heard: not silenced the moment
    they came (within 2 ms, when espeak-ng has not yet made a sound)."""
    out = []
    for i, (moment, t) in enumerate(seen):
        if t is None:
            continue
        following = seen[i + 1] if i + 1 < len(seen) else None
        if following and following[1] is None and following[0] - moment <= CUT_AT_ONCE:
            continue
        out.append((moment, t))
    return out


def flood_after_key(yaro, autoexec, lines=200000):
    """`seq` of `lines` lines at the bridge's shell prompt; once the prompt is
    back, a key: what of the flood was still heard from 1 s after the key
    to 4 s after it."""
    s = Session(yaro, "bash --norc --noprofile", autoexec, env="PS1='yaro$ ' HOME=/tmp")
    try:
        s.wait_screen("yaro$")
        s.watch(3, lambda seen: any(t and "system ready" in t for _, t in seen))
        s.quiet(1.0)
        s.literal("seq %d" % lines)
        s.key("Enter")
        s.watch(30, lambda seen: str(lines) in s.screen() and s.screen().rstrip().endswith("yaro$"))
        s.watch(0.2)
        moment = s.key("x")
        s.watch(4)
        return [t for m, t in s.seen if t and m >= moment + 1.0 and re.search(r"[0-9]", t)]
    finally:
        s.close()


def words(text):
    return " ".join(text.split())


WORDS = ["amber", "basil", "cobalt", "dune", "ember", "fable", "garnet", "harbor", "indigo", "jasper",
         "kestrel", "lantern", "meadow", "nectar", "orchid", "pebble", "quartz", "raven", "saffron",
         "thistle", "umber", "velvet", "willow", "yarrow", "zephyr"]


def made_up_file(path, lines):
    """Lines of made-up words that the speech rules leave as they are."""
    with open(path, "w") as f:
        for n in range(lines):
            a, b, c = WORDS[n % 25], WORDS[(n // 25 + 7) % 25], WORDS[(n * 7 + 3) % 25]
            f.write("%s %s %s\n" % (a, b, c))
    return [l.rstrip("\n") for l in open(path)]


def vim_session(yaro, autoexec, lines=200):
    work = tempfile.mkdtemp(prefix="yaro-vim-")
    text = made_up_file(os.path.join(work, "words.txt"), lines)
    s = Session(yaro, "vim -u NONE -i NONE -n -N %s" % os.path.join(work, "words.txt"), autoexec)
    s.wait_screen(text[1])
    s.watch(3, lambda seen: any(t and "system ready" in t for _, t in seen))
    s.quiet(1.5)
    return s, text


def landed(s, since, line):
    """The moment the line was first heard after index `since`, or None."""
    for moment, t in s.seen[since:]:
        if t is not None and words(t) == line:
            return moment
    return None


def vim_down_latency(yaro, autoexec, keys=10):
    """vim, Down with keys 1 s apart: key to the landed line heard, ms, each."""
    s, text = vim_session(yaro, autoexec)
    samples = []
    try:
        for n in range(1, keys + 1):
            since = len(s.seen)
            moment = s.key("Down")
            s.watch(1.0, lambda seen: landed(s, since, text[n]) is not None)
            heard = landed(s, since, text[n])
            samples.append(None if heard is None else 1000 * (heard - moment))
            s.watch(max(0, 1.0 - (time.monotonic() - moment)))
    finally:
        s.close()
    return samples


def vim_burst(yaro, autoexec, gap, keys=20):
    """vim, `keys` Downs `gap` s apart: how many of the lines landed on were
    heard, in order; whether the last was; ms from the last key to it."""
    s, text = vim_session(yaro, autoexec)
    try:
        since = len(s.seen)
        last = 0
        for n in range(keys):
            last = s.key("Down")
            target = last + gap
            while time.monotonic() < target:
                s.poll()
                time.sleep(0.0005)
        s.watch(3, lambda seen: landed(s, since, text[keys]) is not None)
        s.quiet(1.0, 10)
        heard = [(m, words(t)) for m, t in s.seen[since:] if t is not None]
        position, right = 0, 0
        for _, t in heard:
            for k in range(position + 1, keys + 1):
                if t == text[k]:
                    right += 1
                    position = k
                    break
        last_heard = landed(s, since, text[keys])
        return right, position == keys, None if last_heard is None else 1000 * (last_heard - last)
    finally:
        s.close()


SLOW = r'''
import os, sys, termios, tty, time
fd = sys.stdin.fileno()
tty.setcbreak(fd)
n = 0
def show():
    sys.stdout.write("\x1b[H\x1b[2Jslow menu\r\n\r\n\x1b[5;10Hitem %s\x1b[5;10H" % NAMES[n % len(NAMES)])
    sys.stdout.flush()
NAMES = %s
show()
while True:
    c = os.read(fd, 16)
    if c in (b"q", b""): break
    time.sleep(0.06)
    n += 1
    show()
'''


def slow_program(yaro, autoexec, keys=10, gap=0.1):
    """A program that answers each key after 60 ms, `keys` keys `gap` s apart:
    how many of the items were heard right (in order), whether the last was."""
    work = tempfile.mkdtemp(prefix="yaro-slow-")
    names = WORDS[:keys + 1]
    path = os.path.join(work, "slow.py")
    with open(path, "w") as f:
        f.write(SLOW.replace("NAMES = %s", "NAMES = %r" % names))
    s = Session(yaro, "python3 %s" % path, autoexec)
    try:
        s.wait_screen("item " + names[0])
        s.watch(3, lambda seen: any(t and "system ready" in t for _, t in seen))
        s.quiet(1.5)
        since = len(s.seen)
        for n in range(keys):
            s.key("Down")
            target = time.monotonic() + gap
            while time.monotonic() < target:
                s.poll()
                time.sleep(0.0005)
        s.quiet(1.0, 10)
        heard = [words(t) for _, t in s.seen[since:] if t is not None]
        position, right = 0, 0
        for t in heard:
            for k in range(position + 1, keys + 1):
                if t == "item " + names[k]:
                    right += 1
                    position = k
                    break
        return right, position == keys, len([t for t in heard if t.startswith("item")])
    finally:
        s.close()
        shutil.rmtree(work, ignore_errors=True)


# Texts of htop's Setup screen only, and of its process list only.
SETUP_WORDS = ("Setup", "Categories", "Display options", "For current screen tab", "Meters")
PROCESS_LIST = r"\bUSER\b|\bbash\b|\btmux\b|\broot\b|MEM%|TIME\+|\bCommand\b"


def htop_f2(yaro, autoexec, settle=6):
    """htop at its default refresh: F2's Setup screen heard (ms after the
    key, or None); whether anything of the process list was heard after
    it; whether anything of htop was heard after it ended."""
    s = Session(yaro, "bash --norc --noprofile", autoexec, env="PS1='yaro$ ' HOME=/tmp")
    try:
        s.wait_screen("yaro$")
        s.watch(3, lambda seen: any(t and "system ready" in t for _, t in seen))
        s.literal("htop")
        s.key("Enter")
        s.wait_screen("PID")
        s.watch(settle)
        since = len(s.seen)
        moment = s.key("F2")

        def of_setup(t):
            return t and any(w in t for w in SETUP_WORDS)

        s.watch(10, lambda seen: any(of_setup(t) for _, t in seen[since:]))
        first = next((m for m, t in s.seen[since:] if of_setup(t)), None)
        s.watch(3)
        after = [t for m, t in s.seen[since:] if t and first and m > first]
        # The Setup screen itself says "sorted by PID (htop 2 behavior)".
        process_list = any(re.search(PROCESS_LIST, t) for t in after)
        s.key("F10")
        s.key("F10")
        s.wait_screen("yaro$")
        s.watch(1.0)
        end = len(s.seen)
        s.watch(5)
        htop_after = [t for _, t in s.seen[end:] if t]
        return (None if first is None else 1000 * (first - moment)), process_list, htop_after
    finally:
        s.close()


def htop_cpu(yaro, autoexec, seconds=20):
    """yaro's CPU share of one core while htop refreshes at its default rate."""
    s = Session(yaro, "htop", autoexec, env="HOME=/tmp")
    try:
        s.wait_screen("PID")
        time.sleep(3)
        pid = s.pane_pid()

        def cpu(p):
            total = 0
            for t in os.listdir("/proc/%d/task" % p):
                total += int(open("/proc/%d/task/%s/schedstat" % (p, t)).read().split()[0])
            return total
        # The pane runs sh -c, whose child is yaro.
        children = open("/proc/%d/task/%d/children" % (pid, pid)).read().split()
        yp = int(children[0]) if children else pid
        c0, t0 = cpu(yp), time.monotonic()
        s.watch(seconds)
        c1, t1 = cpu(yp), time.monotonic()
        return 100 * (c1 - c0) / 1e9 / (t1 - t0)
    finally:
        s.close()


def menu_first_down(yaro, autoexec, program, item, shown):
    """The first reading after the first Down names `item`."""
    s = Session(yaro, program, autoexec, env="HOME=/tmp TERM=xterm")
    try:
        s.wait_screen(shown)
        s.watch(3, lambda seen: any(t and "system ready" in t for _, t in seen))
        s.quiet(1.5)
        since = len(s.seen)
        s.key("Down")
        s.watch(3)
        s.quiet(1.0, 10)
        after = s.seen[since:]
        # The reading after the key follows the silence the key's echo ends.
        silence = next((i for i, (_, t) in enumerate(after) if t is None), None)
        read = [t for _, t in heard(after[(silence or 0):])]
        return bool(read) and item in read[0]
    finally:
        s.close()


FRUIT = "1 apple 2 banana 3 cherry 4 damson 5 elder"


def rows(yaro, autoexec, quick=False):
    """The figures of what is heard and when, as (what, figure, asked) rows."""
    out = []
    runs = 1 if quick else 3
    lat = []
    for _ in range(runs):
        lat += [x for x in vim_down_latency(yaro, autoexec) if x is not None]
    out.append(("vim, Down, keys 1 s apart: key to the landed line heard, median (%d heard of %d)"
                % (len(lat), 10 * runs), "%.1f ms" % statistics.median(lat) if lat else "never", "at most 20 ms"))
    right, last, ms = vim_burst(yaro, autoexec, 0.1)
    out.append(("vim, 20 Downs 100 ms apart: lines heard right, in order", "%d of 20" % right, "20 of 20"))
    right, last, ms = vim_burst(yaro, autoexec, 0.03)
    out.append(("vim, 20 Downs 30 ms apart: the last line heard, after the last key",
                "%.0f ms" % ms if ms is not None else "never", "within 50 ms of the answer"))
    right, last, spoken = slow_program(yaro, autoexec)
    out.append(("a program answering after 60 ms, 10 keys 100 ms apart: heard right",
                "%d of 10, last %s" % (right, "right" if last else "wrong"), "8 of 10, the last right"))
    first, process_list, after_end = htop_f2(yaro, autoexec)
    out.append(("htop, F2: the Setup screen heard after the key",
                "%.0f ms" % first if first is not None else "not in 10 s", "at most 0.5 s"))
    out.append(("htop, after F2: anything of the process list heard", "yes" if process_list else "no", "no"))
    out.append(("htop ended: utterances of it heard in the 5 s after", "%d" % len(after_end), "0"))
    out.append(("yaro's CPU while htop refreshes at its default rate, 20 s",
                "%.2f %%" % htop_cpu(yaro, autoexec, 5 if quick else 20), "at most 1 %"))
    still = flood_after_key(yaro, autoexec)
    out.append(("seq 200000, a key at the prompt after it: utterances of the flood 1 s after the key",
                "%d" % len(still), "0"))
    os.makedirs(os.path.join(tempfile.gettempdir(), "yaro-fruit"), exist_ok=True)
    fruit = os.path.join(tempfile.gettempdir(), "yaro-fruit")
    for f in ["apple", "banana", "cherry", "damson", "elder"]:
        open(os.path.join(fruit, f), "w").close()
    for name, program, item in [("dialog --menu", "dialog --menu Fruit 15 40 5 " + FRUIT, "banana"),
                                ("whiptail --menu", "whiptail --menu Fruit 15 40 5 " + FRUIT, "banana"),
                                ("mc", "mc --nosubshell %s %s" % (fruit, fruit), "apple")]:
        named = sum(menu_first_down(yaro, autoexec, program, item, "apple") for _ in range(4))
        out.append(("%s: the item after the first Down named" % name, "%d of 4" % named, "4 of 4"))
    return out
