#!/usr/bin/env bash
# Starts the real program RUNS times (200 by default) on an X server of its
# own and sends each start one close request, as a desktop's close button
# sends it (WM_DELETE_WINDOW), at a random moment from the window's mapping
# to 6 s after it: over the start-up cover, the load of the recent project,
# the fade and, on every other start, the help box. It counts the starts
# that did not end by themselves within 10 s with status 0, and gives for
# each start when its window left the screen and was destroyed. Run by hand,
# not in the suite; on a shared machine under the benchmark lock:
#
#   flock /work/locks/bench tests/scripts/close-during-start.sh [BUILD_FOLDER] [RUNS]
#
# QUIL_CLOSE_LATEST=<seconds> narrows the moments; QUIL_CLOSE_SEED=<n>
# repeats a draw. The status is 1 when any start was left running.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-200}"
latest="${QUIL_CLOSE_LATEST:-6}"
seed="${QUIL_CLOSE_SEED:-$RANDOM}"
program="$build/bin/quilwright"
demo="User/Projects/Demos/Rock On.prj"

for tool in Xvfb xdotool cc; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed; scripts/setup-deps --test installs it" >&2; exit 2; }
done
[ -x "$program" ] || { echo "no program at $program: build it first (scripts/build quilwright)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/close-during-start.XXXXXX")"
server=""
running=""
cleanup() {
  [ -z "$running" ] || { kill -KILL "$running" 2>/dev/null; wait "$running" 2>/dev/null; }
  [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The close button's message, from a client of the display. The sender then
# watches the window for up to SECONDS and prints the milliseconds from the
# send to its unmapping and to its destruction (-1: not within that time),
# so a start left running tells a close taken late from one never taken.
cat >"$work/send-close.c" <<'EOF'
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static int failed = 0;
static int Fail(Display* d, XErrorEvent* e) { (void)d; (void)e; failed = 1; return 0; }
static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(NULL);
    if (!display || argc < 3)
        return 2;
    XSetErrorHandler(Fail);
    const Window window = strtoul(argv[1], NULL, 10);
    const double limit = atof(argv[2]) * 1e3;
    XSelectInput(display, window, StructureNotifyMask);
    XEvent message = {0};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
    const int sendFailed = failed;
    const double sent = Now();
    double unmapped = -1, destroyed = -1;
    while (!failed && destroyed < 0 && Now() - sent < limit)
    {
        while (XPending(display))
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == UnmapNotify && event.xunmap.window == window && unmapped < 0)
                unmapped = Now() - sent;
            if (event.type == DestroyNotify && event.xdestroywindow.window == window)
                destroyed = Now() - sent;
        }
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 10);
    }
    printf("%.0f %.0f\n", unmapped, destroyed);
    XCloseDisplay(display);
    return sendFailed;
}
EOF
cc -O1 -o "$work/send-close" "$work/send-close.c" -lX11 || { echo "could not build the close sender (libx11-dev)" >&2; exit 2; }

# A server of the script's own; -displayfd names its display once it takes
# connections. Its empty authority file admits local clients only.
export XAUTHORITY="$work/xauthority"
touch "$XAUTHORITY"
: >"$work/display"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1280x960x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
number=""
for _ in $(seq 300); do
  number="$(tr -dc 0-9 <"$work/display")"
  [ -n "$number" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ -n "$number" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 2; }
export DISPLAY=":$number"

settings() { # intro help count
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<Root FileVersion="1.000000" RecentProject="%s" AutoSaved="false" InstallerVersion="9" IntroHelp="%s"/>\n' \
    "$demo" "$1" >"$work/data/Quilwright/Documents/GlobalSettings.dat"
}

launch() { # data home
  XDG_DATA_HOME="$1" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 \
    "$program" -desktop 2>>"$work/errors.log" &
  running=$!
}

# Until the window is mapped; its id, or empty when the program ended first.
window_of() {
  local window="" tries=0
  while [ -z "$window" ] && kill -0 "$running" 2>/dev/null && [ $tries -lt 600 ]; do
    window="$(timeout 1 xdotool search --onlyvisible --name 'Quilwright V1.42' 2>/dev/null | head -1)"
    [ -n "$window" ] || sleep 0.01
    tries=$((tries + 1))
  done
  echo "$window"
}

# Whether the program ended within the seconds; its status in $status.
ended_within() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$running" 2>/dev/null && [ $SECONDS -le "$deadline" ]; do sleep 0.05; done
  if kill -0 "$running" 2>/dev/null; then return 1; fi
  wait "$running"
  status=$?
  running=""
  return 0
}

# The first start installs the demo; every start after begins from a copy.
mkdir -p "$work/data/Quilwright/Documents"
printf '<Root FileVersion="1.000000" RecentProject="" AutoSaved="false" IntroHelp="5"/>\n' \
  >"$work/data/Quilwright/Documents/GlobalSettings.dat"
launch "$work/data"
window="$(window_of)"
for _ in $(seq 1800); do
  [ -f "$work/data/Quilwright/Documents/$demo/Package.sng" ] && break
  sleep 0.1
done
[ -n "$window" ] && [ -f "$work/data/Quilwright/Documents/$demo/Package.sng" ] ||
  { echo "the first start installed no demo: $(tail -5 "$work/errors.log")" >&2; exit 2; }
"$work/send-close" "$window" 1 >/dev/null
ended_within 180 || { echo "the first start did not end after its close" >&2; exit 2; }
cp -a "$work/data" "$work/template"

RANDOM=$seed
lost=0
slowest=0
echo "program: $program; $runs starts, one close each 0-$latest s after mapping (seed $seed)"
for run in $(seq "$runs"); do
  rm -rf "$work/data" && cp -a "$work/template" "$work/data"
  help=$((run % 2 ? 5 : 0))
  settings "$help"
  moment="$(awk -v r="$RANDOM" -v s="$RANDOM" -v l="$latest" 'BEGIN { printf "%.3f", (r * 32768 + s) / 1073741824 * l }')"
  launch "$work/data"
  window="$(window_of)"
  if [ -z "$window" ]; then
    echo "start $run: no window"
    lost=$((lost + 1))
    ended_within 10 || kill -KILL "$running"
    continue
  fi
  sleep "$moment"
  "$work/send-close" "$window" 10 >"$work/watched" &
  watcher=$!
  ended=1
  ended_within 10 && [ "$status" = 0 ] && ended=0
  wait "$watcher"
  sent=$?
  read -r unmapped destroyed <"$work/watched" || { unmapped=-1; destroyed=-1; }
  what="help box $([ "$help" = 0 ] && echo shown || echo seen)"
  timing="off the screen after $unmapped ms, destroyed after $destroyed ms"
  if [ "$ended" = 0 ]; then
    echo "start $run: closed ${moment} s after mapping ($what): ended, status 0; $timing"
    [ "$unmapped" -gt "$slowest" ] && slowest=$unmapped
  else
    lost=$((lost + 1))
    if [ -n "$running" ]; then
      echo "start $run: closed ${moment} s after mapping ($what, sent $sent): LEFT RUNNING; $timing"
      kill -KILL "$running" 2>/dev/null
      wait "$running" 2>/dev/null
      running=""
    else
      echo "start $run: closed ${moment} s after mapping ($what): ENDED WITH STATUS $status; $timing"
    fi
  fi
done
echo "the slowest close of the starts that ended took the window off the screen after $slowest ms"
echo "$lost of $runs starts did not end by themselves within 10 s with status 0"
[ "$lost" = 0 ]
