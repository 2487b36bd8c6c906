# Sourced by scripts/play.sh and scripts/test.sh: an Xvfb virtual display for a machine without
# one. The server picks its display number itself, so that no other server starting beside it can
# take the number between the choice and the start, as happens to `xvfb-run -a`.

# The process that owns the display (a coproc of the shell that started it), or "".
tw_virtual_display_keeper=""
# The signals that end a process and that a user or another program sends: each stops the display.
# Bash ignores QUIT unless it is trapped.
tw_virtual_display_signals=(HUP INT QUIT ALRM TERM USR1 USR2)

# Starts Xvfb with the given server options, waits until it accepts clients and exports DISPLAY and
# XAUTHORITY naming it. The server is stopped when the shell exits or is interrupted: this sets the
# EXIT trap and those of tw_virtual_display_signals, so call it in a script or subshell that sets
# none. A display the shell started before is stopped first. Fails, with the server's own words,
# when it does not come up.
tw_start_virtual_display() {
  local signal line said="" folder="" server cookie number="" deadline=$((SECONDS + 30))
  # Nothing would stop it later: the shell keeps the keeper of one display alone, and DISPLAY
  # names the new one.
  tw_stop_virtual_display
  # A shell ended by a signal skips its EXIT trap unless the signal is turned into an exit.
  trap tw_stop_virtual_display EXIT
  for signal in "${tw_virtual_display_signals[@]}"; do
    trap "exit $((128 + $(kill -l "$signal")))" "$signal"
  done

  # The keeper comes before anything it has to clean up, so that however early or however this
  # shell ends, nothing of the display outlives it: the keeper makes the folder and starts the
  # server, and removes both once the shell says stop or its end of the keeper's pipe has closed.
  # In a session of its own, no signal to the shell or its group reaches the keeper.
  coproc TW_VIRTUAL_DISPLAY {
    exec setsid bash -c "$(declare -f tw_keep_virtual_display tw_add_cookie tw_stop_server)"'
      tw_keep_virtual_display "$@"' tw-display-keeper "${TMPDIR:-/tmp}" "$@" 2>&1
  }
  tw_virtual_display_keeper=$!
  # The keeper says what went wrong, or "started", the folder, the server and its cookie, then
  # nothing more.
  while read -r -u "${TW_VIRTUAL_DISPLAY[0]}" line; do
    if [[ "$line" =~ ^started\ (.+)\ ([0-9]+)\ ([0-9a-f]+)$ ]]; then
      folder=${BASH_REMATCH[1]} server=${BASH_REMATCH[2]} cookie=${BASH_REMATCH[3]}
    else
      said+="$line"$'\n'
    fi
  done
  if [ -z "$folder" ]; then
    echo "The virtual display (Xvfb $*) did not start: ${said%$'\n'}" >&2
    return 1
  fi

  # read fails until the whole line is there.
  until read -r number <"$folder/number"; do
    if ! kill -0 "$server" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "The virtual display (Xvfb $*) did not start:" >&2
      cat "$folder/Xvfb.log" >&2
      return 1
    fi
    sleep 0.05
  done
  # The server takes every cookie of its authority file, whatever display the entry names; a
  # client looks its cookie up by display number, so the entry is added again once that is known.
  tw_add_cookie "$folder/Xauthority" "$number" "$cookie"
  export DISPLAY=":$number" XAUTHORITY="$folder/Xauthority"
}

# The keeper's part, run in a bash of its own: its arguments are the folder in which to make the
# display's folder and the server options. It reads its standard input until the line "stop" or
# the end, then stops the server and removes the folder.
tw_keep_virtual_display() {
  local tmp="$1" folder="" server="" cookie line
  shift
  # The shell may have gone before the keeper reports: the report is then lost, not the keeper.
  trap '' PIPE
  cookie=$(mcookie)
  if folder=$(mktemp -d "$tmp/tw-display.XXXXXX"); then
    : >"$folder/Xauthority"
    : >"$folder/number"
    if tw_add_cookie "$folder/Xauthority" 0 "$cookie"; then
      # -displayfd: the server takes the first display number whose socket it can bind (on Linux
      # an abstract socket, which a second server cannot bind too) and writes it, with a newline,
      # once it accepts clients.
      Xvfb -displayfd 3 -auth "$folder/Xauthority" "$@" 3>"$folder/number" </dev/null \
        >"$folder/Xvfb.log" 2>&1 &
      server=$!
      echo "started $folder $server $cookie"
    fi
  fi
  exec >/dev/null 2>&1
  while read -r line && [ "$line" != stop ]; do :; done
  [ -z "$server" ] || tw_stop_server "$server"
  [ -z "$folder" ] || rm -rf "$folder"
}

# Ends the keeper's server. A TERM that comes just after the server has last looked for one, as it
# goes to wait for its clients, is seen only when something wakes it, which may be minutes away
# without clients: it is sent again, then KILL.
tw_stop_server() {
  kill "$1"
  { sleep 1; kill "$1"; sleep 2; kill -s KILL "$1"; } &
  wait "$1"
  kill "$!"
}

# Adds the cookie for the display number to the authority file. xauth reads it on its standard
# input (printf is the shell's own): on a command line, every user could read it.
tw_add_cookie() {
  printf 'add :%s . %s\n' "$2" "$3" | xauth -q -f "$1" source -
}

# Stops the display and waits until it has gone.
tw_stop_virtual_display() {
  if [ -n "$tw_virtual_display_keeper" ]; then
    # Once the keeper has ended, bash has closed its pipes and dropped their names.
    [ -z "${TW_VIRTUAL_DISPLAY[1]:-}" ] || echo stop >&"${TW_VIRTUAL_DISPLAY[1]}" 2>/dev/null || true
    wait "$tw_virtual_display_keeper" 2>/dev/null || true
    tw_virtual_display_keeper=""
  fi
}

# Runs the game (its path and arguments) on the display, or, when there is none, on a virtual one
# of its own, unseen, after one line that says which; then the game takes the shell's place, so
# nothing after this call runs.
tw_run_on_a_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
    return
  fi
  # -noreset: by default the server resets whenever its last client disconnects, and a client
  # connecting in that moment cannot open the display; SDL opens it once to look and then again.
  tw_start_virtual_display -screen 0 1280x1024x24 -noreset
  echo "No display here: Tumblewreck runs on the virtual display $DISPLAY (Xvfb, 1280x1024), unseen; Ctrl+C ends it." >&2
  # The game holds the keeper's pipe in the shell's place, so the display stops once the game has
  # ended, however it ends. Bash keeps a coproc's pipes from the programs it runs; opened again by
  # name, the end passes to the game.
  local held
  exec {held}>"/proc/self/fd/${TW_VIRTUAL_DISPLAY[1]}"
  trap - EXIT
  # The game takes the shell's place, so a signal sent to the script is the game's own, and whoever
  # started the script gets the game's status. A shell that waited for the game could not promise
  # that: bash's wait loses the status of a child that ends as a signal the shell traps comes in,
  # as Ctrl+C sends INT to both.
  exec "$@"
}
