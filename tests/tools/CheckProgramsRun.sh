#!/usr/bin/env bash
# The reader of the programs shell text runs: the program a runner runs, past the runner's own
# options, their values and its operands; the script a shell is given by -c or as a here-document,
# and the script a here-document writes, but not a here-document's other text given to another
# program. Argument: ProgramsRun.sh.
set -euo pipefail
source "$1"

# The programs the text runs, sorted, on one line.
programs() {
  tw_programs_in_shell "$1" here | sed 's/ .*//' | sort -u | tr '\n' ' '
}

failures=0
while IFS='|' read -r text expected; do
  text=${text//\\n/$'\n'}
  found=$(programs "$text")
  if [ "${found% }" != "$expected" ]; then
    echo "'$text' runs '${found% }', not '$expected'" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
env -u HOME -C /tmp -i A=1 -- printenv|env printenv
env -S 'nice -n 5 nproc' --all|env nice nproc
sudo -u nobody -g users -C 3 -D /tmp -h host -p ask -r role -t type -U other -T 5 id|id sudo
sudo -E -n --user=nobody -- id|id sudo
taskset -c 0,1 nproc|nproc taskset
taskset 0x3 nproc|nproc taskset
taskset -p 0x3 1234|taskset
taskset -cp 0 1234|taskset
taskset --pid 1234|taskset
nice -n 10 make|make nice
timeout -k 1 -s KILL 10s ctest|ctest timeout
timeout --preserve-status 1.5m ctest|ctest timeout
setsid -f -w sleep 1|setsid sleep
xargs -0 -I {} -n 1 -P 4 -d , -L 2 -s 100 -E end -a list rm {}|rm xargs
sudo -u nobody env -u HOME timeout 5 nice -n 1 id|env id nice sudo timeout
bash <<END\nmake all\nEND|bash make
sh -e -s <<'END'\ncmake -S .\nEND|cmake sh
bash run.sh <<END\nrm everything\nEND|bash
cat <<END\nrm everything\nEND|cat
cat >run.sh <<END\n#!/bin/sh\nmake \$target\nEND|cat make
bash -c 'make && ctest'|bash ctest make
sh -e -c "nproc"|nproc sh
CASES
[ "$failures" -eq 0 ]
