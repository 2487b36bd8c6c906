#!/usr/bin/env bash
# A game run on a virtual display of its own, as scripts/play.sh runs it without a display: a signal
# that ends a process, sent to the script alone, or Ctrl+C, reaches the game while its display still
# answers, the script ends once the game has, with the game's status, and the display stops after
# it, its folder gone. A signal, KILL among them, that comes while the display starts ends the
# script before the game and leaves nothing of the display either. The display's cookie is never
# on xauth's command line. A shell that starts a second display has stopped the first, and a stop
# returns once the server has gone, even one that misses the first TERM. Arguments: the
# virtual-display script, a scratch folder (emptied first).
set -euo pipefail
helper="$1" work="$2"
rm -rf "$work"
mkdir -p "$work/bin"

# xauth as it is, keeping its command lines.
cat >"$work/bin/xauth" <<EOF
#!/usr/bin/env bash
printf '%s\n' "\$*" >>"$work/xauth-arguments"
exec $(command -v xauth) "\$@"
EOF
# mktemp and the server as they are, but each marks in its case's folder when it is reached, mktemp
# once it has made what it makes, and waits there while the case holds it.
cat >"$work/bin/mktemp" <<EOF
#!/usr/bin/env bash
made=\$($(command -v mktemp) "\$@") || exit
: >"\$case_folder/mktemp-reached"
while [ -e "\$case_folder/hold-mktemp" ]; do sleep 0.01; done
echo "\$made"
EOF
cat >"$work/bin/Xvfb" <<EOF
#!/usr/bin/env bash
: >"\$case_folder/Xvfb-reached"
while [ -e "\$case_folder/hold-Xvfb" ]; do sleep 0.01; done
exec $(command -v Xvfb) "\$@"
EOF
# The stand-in game says whether its display answers when it starts and when a signal ends it, then
# dies of the signal, as the game does, without a core file. Arguments: the record, the signals it
# takes; given none, it dies at once of the first signal.
cat >"$work/game" <<'EOF'
#!/usr/bin/env bash
ulimit -c 0
record="$1"
shift
answers() { xdpyinfo >/dev/null 2>&1 && echo "on a display" || echo "without a display"; }
end_on() {
  echo "$1 $(answers)" >"$record"
  # Bash ignores QUIT even untrapped; sh does not.
  exec sh -c 'kill -s "$1" $$' _ "$1"
}
for signal in "$@"; do
  trap "end_on $signal" "$signal"
done
# Written in one go by the shell itself: a bash that waits for a program as the INT comes, and
# sees the program end well, takes the INT as handled and lives on.
echo "$$ $(answers)" >"$record.started"
[ $# -gt 0 ] || exec sleep infinity
while :; do sleep 0.1; done
EOF
# A stand-in for the server that misses the first TERM, as the server does when one comes just
# before it waits for its clients; it says a display number at once and its process id in its case's
# folder.
mkdir -p "$work/deaf"
cat >"$work/deaf/Xvfb" <<'EOF'
#!/usr/bin/env bash
trap 'trap - TERM' TERM
echo $$ >"$case_folder/server"
echo 99 >&3
while :; do sleep 0.05; done
EOF
chmod +x "$work"/bin/* "$work/game" "$work/deaf/Xvfb"

# Waits, at most a minute, for the condition, looking every so many seconds (default 0.05); a busy
# machine is slow, never that slow.
wait_for() {
  local deadline=$((SECONDS + 60))
  until eval "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep "${2:-0.05}"
  done
}

running() {
  local state
  state=$(ps -o stat= -p "$1") && [[ "$state" != Z* ]]
}

# A case's folder, named after it.
folder_of() {
  echo "$work/${1//[ ,\']/-}"
}

# A case's findings, one a line, in its folder.
fail() {
  echo "$sent: $1" >>"$case_folder/failures"
}

# Starts the script on the stand-in game (its arguments), as from a terminal: INT and QUIT not
# ignored, a process group of its own. The display's folder and its server's authority file lie in
# the case's TMPDIR.
start_script() {
  mkdir -p "$case_folder/tmp"
  (
    unset DISPLAY
    export PATH="$work/bin:$PATH" TMPDIR="$case_folder/tmp" case_folder="$case_folder"
    exec setsid env --default-signal=INT,QUIT bash -c 'source "$1"; tw_run_on_a_display "${@:2}"' _ "$helper" "$work/game" "$@"
  ) >"$case_folder/out" 2>&1 &
  script=$!
}

# Waits for the script to end, which it must with the status of the signal it was sent.
script_ended() {
  local status=0
  if ! wait_for "! running $script"; then
    fail "the script was still running a minute after the signal"
    kill -s KILL -- "-$script" 2>/dev/null || true
  fi
  # Without the shell's line on how the script died.
  { wait "$script" || status=$?; } 2>/dev/null
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "the script ended with status $status, not that of $signal"
}

# Nothing of the display remains: no process names the case's TMPDIR (the server's authority file
# lies there, and whatever stops the display names it) and the TMPDIR is empty.
display_gone() {
  if ! wait_for "! pgrep -f -- '$case_folder/tmp' >/dev/null && [ -z \"\$(ls -A '$case_folder/tmp')\" ]"; then
    fail "a minute after the script, still there: $(pgrep -l -f -- "$case_folder/tmp" | tr '\n' ' ')$(ls -A "$case_folder/tmp")"
    pkill -KILL -f -- "$case_folder/tmp" || true
  fi
}

# The game has started on its display when the signal comes: sent to the script alone or, as
# Ctrl+C sends INT, to its whole process group; the game takes the signals given.
signal_the_game() {
  local game started ended
  start_script "$case_folder/record" "$@"
  if ! wait_for "[ -s '$case_folder/record.started' ] || ! running $script"; then
    fail "the game never started: $(cat "$case_folder/out")"
    kill -s KILL -- "-$script" 2>/dev/null || true
    return
  fi
  read -r game started <"$case_folder/record.started"
  if [ "$sent" == "$signal" ]; then
    kill -s "$signal" "$script"
  else
    kill -s "$signal" -- "-$script"
  fi
  script_ended
  [ "$started" == "on a display" ] || fail "the game started $started"
  if [ $# -gt 0 ]; then
    ended=$(cat "$case_folder/record" 2>/dev/null || echo "nothing")
    [ "$ended" == "$signal on a display" ] || fail "the game was ended by $ended, not by $signal on a display"
  fi
  ! kill -0 "$game" 2>/dev/null || fail "the game is still running"
  kill -s KILL "$game" 2>/dev/null || true
  display_gone
}

# The signal comes to the script alone while its display starts: once the display's folder is
# made, or once its server is spawned, before it starts; each is held there until the signal has
# been sent, the server in one case until the script has ended.
signal_the_start() {
  local hold="$case_folder/hold-$1" reached="$case_folder/$1-reached"
  : >"$hold"
  start_script "$case_folder/record" "${signals[@]}"
  wait_for "[ -e '$reached' ] || ! kill -0 $script 2>/dev/null" || true
  [ -e "$reached" ] || fail "the script never came to it: $(cat "$case_folder/out")"
  kill -s "$signal" "$script" 2>/dev/null || true
  [ "${2:-}" == "until the script has ended" ] || rm "$hold"
  script_ended
  rm -f "$hold"
  [ ! -e "$case_folder/record.started" ] || fail "the game started"
  display_gone
}

# Runs the commands in a shell that has sourced the script, the folder given first on PATH; once
# the shell has ended, what it said must be the expected line alone.
run_shell() {
  local path="$1" commands="$2" expected="$3" shell said
  mkdir -p "$case_folder/tmp"
  (
    unset DISPLAY
    export PATH="$path:$PATH" TMPDIR="$case_folder/tmp" case_folder="$case_folder"
    exec bash -c 'source "$1"; eval "$2"' _ "$helper" "$commands"
  ) >"$case_folder/out" 2>&1 &
  shell=$!
  if ! wait_for "! running $shell"; then
    fail "the shell was still running a minute on"
    kill -s KILL "$shell" 2>/dev/null || true
  fi
  wait "$shell" 2>/dev/null || true
  said=$(cat "$case_folder/out")
  [ "$said" == "$expected" ] || fail "the shell said: $said"
}

# The display started again in one shell: the first has stopped, its folder gone, once the second
# answers.
start_twice() {
  run_shell "$work/bin" 'tw_start_virtual_display
    first=$(dirname "$XAUTHORITY")
    tw_start_virtual_display
    [ ! -e "$first" ] || echo "the first display is still there"
    xdpyinfo >/dev/null 2>&1 || echo "the second display does not answer"
    echo started twice' "started twice"
  display_gone
}

# The shell stops its display: when the stop returns, the server, which missed the first TERM, has
# gone, and the display's folder with it.
stop_a_deaf_server() {
  run_shell "$work/deaf" 'tw_start_virtual_display
    tw_stop_virtual_display
    ! kill -0 "$(cat "$case_folder/server")" 2>/dev/null || echo "the server was still running"
    ls -A "$TMPDIR"
    echo stopped' "stopped"
  [ ! -s "$case_folder/server" ] || kill -s KILL "$(cat "$case_folder/server")" 2>/dev/null || true
  display_gone
}

signals=(TERM INT HUP QUIT USR1 USR2 ALRM)
# Each signal, and KILL, sent to the script alone once the game has started and at three moments of
# the display's start; then INT to the script's whole process group, as Ctrl+C sends it. A game that
# dies of it at once may be collected by the shell before the script's own INT is handled, so that
# case is run a few times.
cases=()
for signal in KILL "${signals[@]}"; do
  cases+=("$signal" "$signal once the display's folder is made" "$signal once its server is spawned" \
    "$signal once its server is spawned, held until the script has ended")
done
cases+=("INT to the group" "started twice in one shell" "stopped, the server missing the first TERM")
for run in 1 2 3 4 5 6; do
  cases+=("INT to the group, the game dying at once, run $run")
done
# The cases run side by side, each with a display of its own.
for sent in "${cases[@]}"; do
  signal=${sent%% *} case_folder=$(folder_of "$sent")
  mkdir -p "$case_folder"
  case "$sent" in
    "started twice"*) start_twice ;;
    "stopped, the server missing"*) stop_a_deaf_server ;;
    *folder*) signal_the_start mktemp ;;
    *held*) signal_the_start Xvfb "until the script has ended" ;;
    *spawned*) signal_the_start Xvfb ;;
    KILL | *"at once"*) signal_the_game ;;
    *) signal_the_game "${signals[@]}" ;;
  esac &
done
wait

failures=()
if ! [ -s "$work/xauth-arguments" ]; then
  failures+=("xauth was never run")
elif grep -E '[0-9a-f]{32}' "$work/xauth-arguments" >/dev/null; then
  failures+=("a cookie was on xauth's command line: $(grep -E '[0-9a-f]{32}' "$work/xauth-arguments" | head -1)")
fi
for sent in "${cases[@]}"; do
  failed="$(folder_of "$sent")/failures"
  [ ! -e "$failed" ] || failures+=("$(cat "$failed")")
done
for failure in "${failures[@]}"; do
  echo "$failure" >&2
done
[ "${#failures[@]}" -eq 0 ]
