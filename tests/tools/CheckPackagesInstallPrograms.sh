#!/usr/bin/env bash
# Every program the scripts and tests run is in TW_PROGRAMS, and installed by the set-up: the
# package that owns it is one that scripts/packages.sh installs, one those depend on, however
# deeply, or one that every Debian system has. Argument: scripts/packages.sh.
set -euo pipefail
source "$1"
root=$(cd "$(dirname "$1")/.." && pwd)
source "$root/tests/tools/ProgramsRun.sh"

# What scripts/*.sh, the test tools and the test programs run, as "<program> <file>" lines, and
# the functions they define, as "() <name> <file>".
programs_run() {
  local file
  cd "$root"
  for file in scripts/*.sh tests/tools/*.sh; do
    tw_programs_in_shell "$(<"$file")" "$file"
  done
  for file in tests/tools/*.cmake; do
    tw_programs_in_cmake "$(<"$file")" "$file"
  done
  for file in $(grep -rlE '\b(system|popen|exec[lv]p?e?)\("' tests --include='*.cpp' --include='*.h'); do
    tw_programs_in_cpp "$(<"$file")" "$file"
  done
}
# The shell's own commands, which no package installs.
builtins=(: . '[' source echo printf read mapfile local declare export unset shift set shopt trap wait kill
  cd pwd return exit eval true false break continue ulimit umask command exec test let type)
declare -A known
for program in "${TW_PROGRAMS[@]}" "${builtins[@]}"; do
  known[$program]=1
done
run=$(LC_ALL=C programs_run)
while read -r first name _; do
  [ "$first" != "()" ] || known[$name]=1
done <<<"$run"

declare -A provided
# What the packages pull in: apt-cache prints each package of the closure at the start of a line.
while read -r package; do
  provided[${package%%:*}]=1
done < <(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances "${TW_PACKAGES[@]}" | grep -v '^[ <]')
while read -r package essential priority; do
  [ "$essential" != yes ] && [ "$priority" != required ] || provided[$package]=1
done < <(dpkg-query -W -f '${Package} ${Essential} ${Priority}\n')

# The packages that own the file. With /bin merged into /usr/bin, dpkg may know a file by either
# name, and a link (an alternative) by the name of the file it leads to.
owners() {
  local path
  for path in "$1" "$(readlink -f "$1")"; do
    for path in "$path" "${path#/usr}" "/usr${path#/usr}"; do
      dpkg-query -S "$path" 2>/dev/null | grep -v '^diversion by' | sed 's/: .*//; s/, /\n/g; s/:[^ ]*//g' && return
    done
  done
  return 1
}

failures=()
while read -r program file; do
  [ "$program" == "()" ] || [ -n "${known[$program]:-}" ] || failures+=("$file runs $program, which TW_PROGRAMS in scripts/packages.sh lacks")
done < <(sort -u <<<"$run")
for program in "${TW_PROGRAMS[@]}"; do
  if ! path=$(command -v "$program"); then
    failures+=("$program is not installed")
  elif ! packages=$(owners "$path"); then
    failures+=("$program ($path) belongs to no package")
  else
    found=""
    for package in $packages; do
      [ -z "${provided[$package]:-}" ] || found=$package
    done
    [ -n "$found" ] || failures+=("$program comes with $(echo $packages), which the set-up neither installs nor pulls in")
  fi
done
for failure in "${failures[@]}"; do
  echo "$failure" >&2
done
[ "${#failures[@]}" -eq 0 ]
