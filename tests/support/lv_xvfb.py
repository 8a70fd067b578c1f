#!/usr/bin/env python3
"""usage: lv_xvfb.py [--timeout SECONDS] WxH[,WxH...] PROGRAM [ARG...]

Runs PROGRAM on an X server of its own: an Xvfb of one WxH screen at 24 bits (or
one screen for each size, screen 0 first), started for it alone, and returns the
program's exit status. The program gets a home folder and a runtime folder of its
own too (HOME, the XDG_*_HOME folders and XDG_RUNTIME_DIR in a new temporary
folder, removed at the end), so that nothing it writes lands where another test
runs.

Xvfb picks the display itself (-displayfd): it takes the first number whose lock
file /tmp/.X<n>-lock it can create, which is atomic, and writes the number to us
once it accepts clients. So any number of these can start at the same moment
without two landing on one display, and the program never starts before its
server is up. The server is stopped when the program ends; when this script is
told to stop (SIGTERM, SIGINT, SIGHUP) or the program outlives --timeout, the
program's process group (the program and what it started) and then the server
are; and when this script is killed outright (as CTest does at its own timeout),
both get the parent-death signal, so no server outlives its test and keeps a
display."""

import ctypes
import shutil
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

PR_SET_PDEATHSIG = 1
READY_SECONDS = 60
STOP_SECONDS = 5


def _die_with(parent, sig, group=False):
    """A preexec function: the child gets sig when parent (this script) dies, and
    leads a process group of its own when group is set."""
    def preexec():
        if group:
            os.setpgid(0, 0)
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_PDEATHSIG, sig, 0, 0, 0)
        if os.getppid() != parent:  # the parent died before the signal was set
            os._exit(1)
    return preexec


def _signal_group(process, sig):
    try:
        os.killpg(process.pid, sig)
    except OSError:
        pass


def _is_size(text):
    sides = text.split('x')
    return len(sides) == 2 and all(side.isdigit() and int(side) > 0 for side in sides)


def _private_folders(env, top):
    """Points env's home, data, config, cache and runtime folders into top."""
    env['HOME'] = top
    for name, sub in (('XDG_DATA_HOME', '.local/share'), ('XDG_CONFIG_HOME', '.config'),
                      ('XDG_CACHE_HOME', '.cache'), ('XDG_RUNTIME_DIR', '.runtime')):
        path = os.path.join(top, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path


def _stop(process, sig=signal.SIGTERM):
    if process is None or process.poll() is not None:
        return
    try:
        process.send_signal(sig)
        process.wait(STOP_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    except OSError:
        pass


def _start_server(screens, stopping):
    """The running Xvfb and its display number; exits with 2 when it does not come up."""
    read_end, write_end = os.pipe()
    # Its messages are noise (the socket folder's owner, missing fonts) unless it fails.
    log = tempfile.TemporaryFile()
    server = subprocess.Popen(
        ['Xvfb', '-displayfd', str(write_end), '-nolisten', 'tcp']
        + [arg for number, size in enumerate(screens) for arg in ('-screen', str(number), size + 'x24')],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
        preexec_fn=_die_with(os.getpid(), signal.SIGTERM))
    os.close(write_end)
    answer = b''
    deadline = time.monotonic() + READY_SECONDS
    while not answer.endswith(b'\n') and not stopping:
        left = deadline - time.monotonic()
        if left <= 0:
            print('lv_xvfb: Xvfb gave no display within %d s' % READY_SECONDS, file=sys.stderr)
            break
        if not select.select([read_end], [], [], min(left, 1.0))[0]:
            continue
        chunk = os.read(read_end, 64)
        if not chunk:  # the server ended without a display
            print('lv_xvfb: Xvfb ended with status %s before it was ready' % server.wait(), file=sys.stderr)
            break
        answer += chunk
    os.close(read_end)
    if stopping:
        _stop(server)
        sys.exit(128 + stopping[0])
    if not answer.strip().isdigit():
        _stop(server)
        log.seek(0)
        sys.stderr.write(log.read().decode(errors='replace'))
        sys.exit(2)
    log.close()
    return server, answer.strip().decode()


def main(argv):
    timeout = None
    if len(argv) >= 2 and argv[0] == '--timeout':
        try:
            timeout = float(argv[1])
        except ValueError:
            timeout = -1
        argv = argv[2:]
    screens = argv[0].split(',') if argv else []
    if len(argv) < 2 or not all(_is_size(size) for size in screens) or (timeout is not None and timeout <= 0):
        print(__doc__, file=sys.stderr)
        return 2
    command = argv[1:]
    program = None
    stopping = []  # the signals that told this script to stop

    # The handler only passes the signal on: Popen's methods take a lock that a
    # wait in progress holds, so the main loop below does the rest.
    def on_signal(number, frame):
        stopping.append(number)
        if program is not None:
            _signal_group(program, signal.SIGTERM)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)

    began = time.monotonic()
    server, display = _start_server(screens, stopping)
    home = tempfile.mkdtemp(prefix='lv-xvfb-home-')
    try:
        env = dict(os.environ, DISPLAY=':' + display)
        env.pop('XAUTHORITY', None)  # the server checks no cookie; a stale file would only mislead Xlib
        _private_folders(env, home)
        try:
            program = subprocess.Popen(command, env=env,
                                       preexec_fn=_die_with(os.getpid(), signal.SIGKILL, group=True))
        except OSError as error:
            print('lv_xvfb: cannot run %s: %s' % (command[0], error), file=sys.stderr)
            _stop(server)
            return 2
        if stopping:  # told to stop while the program started
            _signal_group(program, signal.SIGTERM)
        timed_out = False
        asked = None  # when the program was told to stop
        while True:
            try:
                status = program.wait(1.0)
                break
            except subprocess.TimeoutExpired:
                pass
            now = time.monotonic()
            if not timed_out and timeout is not None and now - began > timeout:
                timed_out = True
                print('lv_xvfb: %s ran longer than %g s; stopping it' % (command[0], timeout), file=sys.stderr)
                _signal_group(program, signal.SIGTERM)
            if (stopping or timed_out) and asked is None:
                asked = now
            elif asked is not None and now - asked > STOP_SECONDS:  # it did not end on SIGTERM
                _signal_group(program, signal.SIGKILL)
        # What the program started and left running goes with it.
        _signal_group(program, signal.SIGKILL)
        ended = server.poll()
        _stop(server)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if stopping:
        return 128 + stopping[0]
    if timed_out:
        return 124
    if ended is not None and status == 0:
        print('lv_xvfb: the X server ended with status %s while the program ran' % ended, file=sys.stderr)
        return 1
    return status if status >= 0 else 128 - status


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
