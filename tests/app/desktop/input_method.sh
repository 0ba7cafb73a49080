#!/usr/bin/env bash
# Types Japanese into the window through a real input method: fcitx5 with Mozc, driven by xdotool
# on the X display in DISPLAY, inside a D-Bus session of its own. Run as a user other than root
# (Mozc refuses root) whose HOME holds the fcitx5 profile:
#   input_method.sh PROGRAM EXPECTED_FILE WORK_FOLDER
# 日本語 goes into the destination name and a channel, ようこそ into the message (romaji, Space to
# convert, Enter to commit), and 7000 into the port with the input method left on. The file
# saved must hold exactly that text.
set -euo pipefail
program=$1 expected=$2 work=$3
log=$work/input-method.log
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Mozc's server leaves its parent and would outlive the test: the one of this home goes too.
  local pid
  for pid in $(pgrep -u "$(id -u)" mozc_server || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "HOME=$HOME"; then
      kill "$pid" 2>/dev/null || true
    fi
  done
  wait 2>/dev/null || true
}
trap finish EXIT
# Where the run got to, for the report of a failure.
step() { echo "--- $*" >>"$log"; }
fail() {
  echo "FAIL: $*" >&2
  echo "--- what fcitx5 and the program said" >&2
  cat "$log" >&2 || true
  exit 1
}

fcitx5 --disable=notificationitem,kimpanel,wayland,waylandim >>"$log" 2>&1 &
pids+=($!)
# Asked of the bus, not of fcitx5-remote, which would start a second daemon while the first one
# is still on its way.
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 300); do owned && break; sleep 0.1; done
owned || fail "fcitx5 did not come up"

QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx QT_QPA_PLATFORM=xcb "$program" >>"$log" 2>&1 &
app=$!
pids+=("$app")
# The program's own windows shown, one id a line: never the input method's candidate window.
visible() { xdotool search --all --onlyvisible --pid "$app" --name . 2>/dev/null | sort || true; }
window=""
for _ in $(seq 300); do
  window=$(visible | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the window did not appear"
sleep 1
xdotool windowfocus --sync "$window"
read -r left top < <(xdotool getwindowgeometry "$window" | awk -F'[ ,]+' '/Position/ {print $3, $4}')

# Clicks the middle of a control, by its place and size in the window's layout (children of a
# group box counted from the window's corner).
click() {
  xdotool mousemove --sync $((left + $1 + $3 / 2)) $((top + $2 + $4 / 2)) click 1
  sleep 0.5
}
# Romaji typed, converted with Space and committed with Enter.
compose() {
  xdotool type --delay 120 "$1"
  sleep 0.5
  xdotool key space
  sleep 1
  xdotool key Return
  sleep 1
}
mozc_on() { [ "$(fcitx5-remote)" = 2 ]; }
# Waits for a visible window that was not there before ($1), gives it the keyboard and leaves
# its id in found.
found=""
focus_new() {
  found=""
  for _ in $(seq 150); do
    found=$(comm -13 <(echo "$1") <(visible) | head -1)
    [ -n "$found" ] && break
    sleep 0.2
  done
  [ -n "$found" ] || fail "no $2 appeared"
  sleep 0.5
  xdotool windowfocus --sync "$found"
  sleep 0.3
}

step "typing the destination name"
click 104 4 249 21   # the destination name
fcitx5-remote -o
sleep 0.5
mozc_on || fail "Mozc did not switch on"
compose nihongo
step "adding a channel"
click 176 188 145 21 # the channel to add
compose nihongo
click 332 188 75 25  # を追加
step "typing the port"
click 104 100 77 22  # the port, with the input method still on
xdotool key ctrl+a
xdotool type --delay 120 7000
sleep 0.5
step "typing the message"
click 68 356 337 21  # the message
mozc_on || fail "the input method did not come back on after the port field"
compose youkoso

# The input method off for the file name.
fcitx5-remote -c
step "saving"
before=$(visible)
click 340 388 91 25  # 保存
focus_new "$before" "save dialog"
xdotool type --delay 50 "$work/typed.qchannel"
sleep 0.3
xdotool key Return
for _ in $(seq 100); do
  [ -f "$work/typed.qchannel" ] && break
  sleep 0.2
done
[ -f "$work/typed.qchannel" ] || fail "nothing was saved"
focus_new "$(printf '%s\n%s\n' "$before" "$found" | sort)" "confirmation"
xdotool key Return
sleep 0.5
if ! cmp -s "$work/typed.qchannel" "$expected"; then
  echo "saved:" >&2
  iconv -f CP932 -t UTF-8 "$work/typed.qchannel" >&2 || xxd "$work/typed.qchannel" >&2
  fail "the file saved differs from what was typed"
fi
echo "Japanese typed through fcitx5 and Mozc saved as typed"
