#!/usr/bin/env python3
"""The reading figures of bench/heard.py for a peer screen reader, Debian's
yasr, measured the same way in the same run: yasr in tmux, speaking to a
stand-in speech server (its "emacspeak server" synthesizer with a pipe port)
that stamps every line it is sent, and yaro beside it.

    bench/peer_yasr.py [--build DIR] [--quick]

Needs tmux, vim and yasr (apt-get install yasr). An utterance is a queued
text ("q {...}") at the moment of its dispatch ("d"); a stop ("s") is a
silence, as in yaro's transcript.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import heard  # noqa: E402

SERVER = r'''
import os, sys, time
log = open(os.environ["PEER_LOG"], "a", buffering=1)
for line in sys.stdin:
    log.write("%.6f %s\n" % (time.monotonic(), line.rstrip("\n")))
'''

QUEUED = re.compile(r"^([0-9.]+) (?:q|tts_say) \{(.*)\}$")


class YasrSession(heard.Session):
    """heard.Session's interface, with yasr and the stand-in server in place
    of yaro and its transcript; `yaro` and `autoexec` are not used."""

    def __init__(self, yaro, program, autoexec=None, env=""):
        self.work = tempfile.mkdtemp(prefix="yaro-peer-")
        server = os.path.join(self.work, "server.py")
        with open(server, "w") as f:
            f.write(SERVER)
        config = open("/etc/yasr/yasr.conf").read()
        config = re.sub(r"(?m)^synthesizer=.*$", "synthesizer=emacspeak server", config)
        config = re.sub(r"(?m)^synthesizer port=.*$", "synthesizer port=|python3 %s" % server, config)
        with open(os.path.join(self.work, ".yasr.conf"), "w") as f:
            f.write(config)
        wrapper = os.path.join(self.work, "program")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec env %s %s\n" % (env, program))
        os.chmod(wrapper, 0o755)
        self.transcript = os.path.join(self.work, "server.log")
        self.socket = "yaro-peer-%d-%d" % (os.getpid(), time.monotonic_ns())
        command = "env HOME=%s PEER_LOG=%s yasr %s; sleep 60" % (self.work, self.transcript, wrapper)
        self.tmux("new-session", "-d", "-s", "b", "-x", "80", "-y", "26", command)
        self.control = subprocess.Popen(["tmux", "-L", self.socket, "-C", "attach", "-t", "b"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, text=True)
        self.seen = []
        self.offset = 0
        self.partial = ""
        self.queued = []

    def poll(self):
        lines = self.new_lines()
        now = time.monotonic()
        for line in lines:
            m = QUEUED.match(line)
            if m:
                self.queued.append(m.group(2).strip())
                if line.split(" ", 1)[1].startswith("tts_say"):
                    self.seen.append((now, self.queued.pop()))
            elif line.endswith(" d"):
                for text in self.queued:
                    self.seen.append((now, text))
                self.queued = []
            elif line.endswith(" s"):
                self.queued = []
                self.seen.append((now, None))


def rows(yaro, quick):
    out = []
    runs = 1 if quick else 3
    for name, session in (("yaro", heard.Session), ("yasr", YasrSession)):
        heard.Session = session
        lat = []
        for _ in range(runs):
            lat += [x for x in heard.vim_down_latency(yaro, None) if x is not None]
        out.append(("%s: vim, Down, keys 1 s apart: key to the landed line heard, median (%d of %d)"
                    % (name, len(lat), 10 * runs), "%.1f ms" % statistics.median(lat) if lat else "never"))
        right, last, ms = heard.vim_burst(yaro, None, 0.1)
        out.append(("%s: vim, 20 Downs 100 ms apart: lines heard right, in order" % name, "%d of 20" % right))
        right, last, ms = heard.vim_burst(yaro, None, 0.03)
        out.append(("%s: vim, 20 Downs 30 ms apart: the last line heard, after the last key" % name,
                    "%.0f ms" % ms if ms is not None else "never"))
        right, last, spoken = heard.slow_program(yaro, None)
        out.append(("%s: a program answering after 60 ms, 10 keys 100 ms apart: heard right" % name,
                    "%d of 10, last %s" % (right, "right" if last else "wrong")))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    for tool in ("tmux", "vim", "yasr"):
        if not shutil.which(tool):
            sys.exit("needs %s" % tool)
    yaro = os.path.abspath(os.path.join(args.build, "yaro"))
    print("load average %s" % open("/proc/loadavg").read().split()[0])
    print("| what | median |")
    print("|---|---|")
    for what, figure in rows(yaro, args.quick):
        print("| %s | %s |" % (what, figure))


if __name__ == "__main__":
    main()
