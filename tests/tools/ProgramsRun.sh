# Sourced by CheckPackagesInstallPrograms.sh: finds the programs that shell text, CMake scripts and
# C++ sources run, by name, as the shell would see the commands. It reads the text as the shell
# reads it (quotes, escapes, comments, here-documents, command and process substitutions, the
# script given to `bash -c` or to trap), so that a word in a message or a pattern is never taken
# for a program. Each finding is printed as a line, "<program> <where>", and each function the
# text defines as "() <name> <where>".

# Words that run the next word as a command, after their options.
tw_runners=" exec command env setsid nice sudo xargs timeout taskset xvfb-run "
# Each runner's options that take the next word as their value.
declare -gA tw_runner_valued_options=(
  [exec]=" -a "
  [env]=" -u --unset -C --chdir "
  [nice]=" -n --adjustment "
  [sudo]=" -u --user -g --group -C --close-from -D --chdir -h --host -p --prompt -r --role -t --type
    -U --other-user -T --command-timeout "
  [xargs]=" -a --arg-file -d --delimiter -E -I -L --max-lines -n --max-args -P --max-procs -s
    --max-chars --process-slot-var "
  [timeout]=" -k --kill-after -s --signal "
  [xvfb-run]=" -e --error-file -f --auth-file -n --server-num -p --xauth-protocol -s --server-args
    -w --wait "
)
# The words between a runner's options and the program it runs: timeout's duration, taskset's CPU
# mask or list.
declare -gA tw_runner_operands=([timeout]=1 [taskset]=1)
# Words that start a command without being one.
tw_keywords=" if then else elif fi do done while until ! { } time "

# The programs the shell text runs, each printed with the label.
tw_programs_in_shell() {
  local text="$1" label="$2"
  local -a kinds=() words=() here_documents=()
  tw_shell_tokens "$text" "$label"
  tw_shell_command_words "$label"
}

# Splits shell text into tokens: kinds[k] is "w" (a word), "q" (a word that was quoted in part, so
# never a keyword), "o" (an operator that ends a command) or "r" (a redirection, whose target is
# the next word). A word is kept without its quotes, and "$" first when it is an expansion.
# Substitutions are read at once, as text of their own.
tw_shell_tokens() {
  local text="$1" label="$2" i=0 n=${#1} c next word="" quoted=0 inside end found
  local delimiter="" delimiter_quoted=0 awaiting_delimiter=0 delimiter_at
  while [ "$i" -lt "$n" ]; do
    c=${text:i:1} next=${text:i+1:1}
    case "$c" in
      ' ' | $'\t')
        tw_end_word
        i=$((i + 1)) ;;
      $'\n')
        tw_end_word
        kinds+=(o) words+=(";")
        i=$((i + 1))
        if [ -n "$delimiter" ]; then
          tw_here_document
        fi ;;
      '#')
        if [ -z "$word" ] && [ "$quoted" -eq 0 ]; then
          tw_find "$text" $'\n' "$i"
          i=$found
        else
          word+=$c i=$((i + 1))
        fi ;;
      '\')
        # A backslash before the end of a line joins the lines.
        [ "$next" == $'\n' ] || word+=$next quoted=1
        i=$((i + 2)) ;;
      "'")
        tw_find "$text" "'" $((i + 1))
        word+=${text:i+1:found-i-1}
        quoted=1 i=$((found + 1)) ;;
      '"')
        tw_double_quoted ;;
      '$' | '`')
        tw_expansion ;;
      '<' | '>')
        if [ "$next" == "(" ]; then
          # A process substitution: a word, whose commands are read on their own.
          tw_matching_paren $((i + 2))
          tw_programs_in_shell "$inside" "$label"
          word+='${}' i=$((end + 1))
        else
          # A number or {name} before the operator is the descriptor it redirects.
          [[ "$quoted" -eq 1 || ! "$word" =~ ^([0-9]+|\{[A-Za-z_][A-Za-z0-9_]*\})$ ]] || word=""
          tw_end_word
          if [ "${text:i:3}" == "<<<" ]; then
            i=$((i + 3))
          elif [ "${text:i:2}" == "<<" ]; then
            awaiting_delimiter=1 delimiter_at=${#words[@]} i=$((i + 2))
            [ "${text:i:1}" != "-" ] || i=$((i + 1))
          else
            i=$((i + 1))
            [[ "${text:i:1}" != [\>\&\|] ]] || i=$((i + 1))
          fi
          kinds+=(r) words+=("$c")
        fi ;;
      '&')
        if [ "$next" == ">" ]; then
          tw_end_word
          i=$((i + 2))
          [ "${text:i:1}" != ">" ] || i=$((i + 1))
          kinds+=(r) words+=("&>")
        else
          tw_end_word
          tw_operator
        fi ;;
      ';' | '|' | ')')
        tw_end_word
        tw_operator ;;
      '(')
        if [[ "$quoted" -eq 0 && "$word" =~ ^[A-Za-z_][A-Za-z0-9_]*\+?=$ ]]; then
          # An array's words run nothing, but their substitutions do.
          tw_matching_paren $((i + 1))
          tw_substitutions_in "$inside"
          word+='${}' i=$((end + 1))
          continue
        fi
        tw_end_word
        if [ "$next" == "(" ]; then
          # An arithmetic command runs nothing.
          tw_matching_paren $((i + 2))
          i=$((end + 2))
        else
          kinds+=(o) words+=("(") i=$((i + 1))
        fi ;;
      *)
        word+=$c i=$((i + 1)) ;;
    esac
  done
  tw_end_word
}

# An operator that ends a command, at i: one character, or two (;; && || |& ;&).
tw_operator() {
  local operator=$c
  [[ "$c" == ")" || "$next" != [\;\&\|] ]] || operator+=$next
  kinds+=(o) words+=("$operator") i=$((i + ${#operator}))
}

# Reads the substitutions in words.
tw_substitutions_in() {
  local -a kinds=() words=() here_documents=()
  tw_shell_tokens "$1" "$label"
}

# Ends the word being read, if any; the word after "<<" names a here-document.
tw_end_word() {
  if [ -n "$word" ] || [ "$quoted" -eq 1 ]; then
    if [ "$awaiting_delimiter" -eq 1 ]; then
      delimiter=$word delimiter_quoted=$quoted awaiting_delimiter=0
    fi
    if [ "$quoted" -eq 1 ]; then
      kinds+=(q)
    else
      kinds+=(w)
    fi
    words+=("$word")
  fi
  word="" quoted=0
}

# A here-document starts at i and ends at the line that holds only its delimiter. A script that a
# here-document writes (its first line a #!) is read too, as the shell that runs it will; any other
# is kept in here_documents, by its redirection's token, for the command it is given to.
tw_here_document() {
  local body="" line
  while [ "$i" -lt "$n" ]; do
    tw_find "$text" $'\n' "$i"
    line=${text:i:found-i}
    i=$((found + 1))
    [ "${line#"${line%%[!$'\t']*}"}" != "$delimiter" ] || break
    body+=$line$'\n'
  done
  if [ "$delimiter_quoted" -eq 0 ]; then
    body=${body//\\\$/\$}
    body=${body//\\\`/\`}
  fi
  if [[ "$body" == "#!"* ]]; then
    tw_programs_in_shell "$body" "$label"
  else
    here_documents[delimiter_at]=$body
  fi
  delimiter=""
}

# A double-quoted part of a word, from i; its substitutions are read on their own.
tw_double_quoted() {
  quoted=1 i=$((i + 1))
  while [ "$i" -lt "$n" ]; do
    c=${text:i:1} next=${text:i+1:1}
    case "$c" in
      '"') i=$((i + 1)); return ;;
      '\')
        if [[ "$next" == [\"\\\$\`] ]]; then
          word+=$next
        elif [ "$next" != $'\n' ]; then
          word+=$c$next
        fi
        i=$((i + 2)) ;;
      '$' | '`') tw_expansion ;;
      *) word+=$c i=$((i + 1)) ;;
    esac
  done
}

# An expansion at i: $(...) and `...` are read on their own; ${...} and $((...)) are skipped.
tw_expansion() {
  if [ "$c" == '`' ]; then
    tw_find "$text" '`' $((i + 1))
    tw_programs_in_shell "${text:i+1:found-i-1}" "$label"
    word+='${}' i=$((found + 1))
  elif [ "$next" == "(" ] && [ "${text:i+2:1}" == "(" ]; then
    tw_matching_paren $((i + 3))
    word+='${}' i=$((end + 2))
  elif [ "$next" == "(" ]; then
    tw_matching_paren $((i + 2))
    tw_programs_in_shell "$inside" "$label"
    word+='${}' i=$((end + 1))
  elif [ "$next" == "{" ]; then
    local depth=0
    while [ "$i" -lt "$n" ]; do
      c=${text:i:1}
      word+=$c i=$((i + 1))
      case "$c" in
        '\') word+=${text:i:1} i=$((i + 1)) ;;
        '{') depth=$((depth + 1)) ;;
        '}') depth=$((depth - 1)); [ "$depth" -gt 0 ] || return ;;
      esac
    done
  else
    word+=$c i=$((i + 1))
  fi
}

# The text between the parenthesis before `from` and the one that closes it (in inside), and the
# index of the closing one (in end). Quotes and escapes hide parentheses.
tw_matching_paren() {
  local j=$1 depth=1 d found
  while [ "$j" -lt "$n" ]; do
    d=${text:j:1}
    case "$d" in
      '\') j=$((j + 1)) ;;
      "'") tw_find "$text" "'" $((j + 1)); j=$found ;;
      '"')
        j=$((j + 1))
        while [ "$j" -lt "$n" ] && [ "${text:j:1}" != '"' ]; do
          [ "${text:j:1}" != '\' ] || j=$((j + 1))
          j=$((j + 1))
        done ;;
      '(') depth=$((depth + 1)) ;;
      ')')
        depth=$((depth - 1))
        if [ "$depth" -eq 0 ]; then
          inside=${text:$1:j-$1} end=$j
          return
        fi ;;
    esac
    j=$((j + 1))
  done
  inside=${text:$1} end=$n
}

# Sets found to the index of the first `what` (the second argument) in the text at or after
# `from` (the third), or to the text's length.
tw_find() {
  local rest=${1:$3}
  local before=${rest%%"$2"*}
  found=$(($3 + ${#before}))
}

# Prints the words that run as commands: the first word of each command past assignments,
# redirections and keywords, the word after a runner (exec, env ...) and its arguments, and the
# commands of a script given to `bash -c`, `sh -c` or trap, or to a shell as a here-document. The
# words of [[ ]], of a for list and of case patterns run nothing. A function's definition is
# printed as "() <name> <label>".
tw_shell_command_words() {
  local label="$1" k count=${#kinds[@]} at_command=1 mode="" case_depth=0 word kind
  # The runner whose arguments are being read, whether the next word is an option's value, whether
  # its options have ended, and how many operands remain before the program.
  local runner="" runner_value=0 runner_options_ended=0 runner_operands=0
  for ((k = 0; k < count; k++)); do
    word=${words[k]} kind=${kinds[k]}
    case "$mode:$kind" in
      test:*) [ "$kind$word" != "w]]" ] || mode="" ;;
      for:o) mode="" at_command=1 ;;
      case-word:w) [ "$word" != in ] || mode=pattern ;;
      case-word:q) ;;
      pattern:*)
        if [ "$kind$word" == "o)" ]; then
          mode="" at_command=1
        elif [ "$kind$word" == "wesac" ]; then
          mode="" case_depth=$((case_depth - 1))
        fi ;;
      :o)
        at_command=1 runner=""
        [[ "$case_depth" -eq 0 || ! "$word" =~ ^\;(\;|\&|\;\&)$ ]] || mode=pattern ;;
      # A redirection's target.
      :r) k=$((k + 1)) ;;
      :w | :q) [ "$at_command" -eq 0 ] && [ -z "$runner" ] || tw_command_word ;;
    esac
  done
}

# The word at k, where a command may start.
tw_command_word() {
  [ -z "$runner" ] || ! tw_runner_argument || return 0
  [[ ! "$word" =~ ^[A-Za-z_][A-Za-z0-9_]*(\[.*\])?\+?= ]] || return 0
  [[ "$kind" == q || "$tw_keywords" != *" $word "* ]] || return 0
  at_command=0
  case "$kind$word" in
    "w[[") mode=test ;;
    "wfor" | "wselect") mode=for ;;
    "wcase") mode=case-word case_depth=$((case_depth + 1)) ;;
    "wesac") case_depth=$((case_depth - 1)) ;;
    "wfunction") echo "() ${words[k + 1]} $label"; k=$((k + 1)) ;;
    # coproc NAME { ... } names the coprocess.
    "wcoproc") [ "${words[k + 2]:-}" != "{" ] || k=$((k + 1)); at_command=1 ;;
    [wq]'$'*) ;;
    *)
      if [ "${words[k + 1]:-}" == "(" ] && [ "${kinds[k + 1]}" == o ] && [ "${words[k + 2]:-}" == ")" ]; then
        echo "() $word $label"
        k=$((k + 2)) at_command=1
        return
      fi
      echo "$word $label"
      if [[ "$tw_runners" == *" $word "* ]]; then
        runner=$word runner_value=0 runner_options_ended=0 runner_operands=${tw_runner_operands[$word]:-0}
      elif [[ "$word" == bash || "$word" == sh || "$word" == trap ]]; then
        tw_script_argument
      fi ;;
  esac
  return 0
}

# Whether the word at k is one of the runner's own arguments (an option, its value, an assignment,
# a duration or CPU mask) rather than the program it runs. A runner that runs nothing (taskset
# given a process) takes the rest of its command. env -S splits its value into env's words.
tw_runner_argument() {
  if [ "$runner_value" -eq 1 ]; then
    runner_value=0
  elif [ "$runner_options_ended" -eq 0 ] && [ "$word" == -- ]; then
    runner_options_ended=1
  elif [ "$runner_options_ended" -eq 0 ] && [[ "$word" == -* ]]; then
    if [[ "$runner" == taskset && ("$word" == --pid || "$word" =~ ^-[^-]*p) ]]; then
      runner=""
    elif [[ "$runner" == env && ("$word" == -S* || "$word" == --split-string*) ]]; then
      tw_split_string
    elif [[ "${tw_runner_valued_options[$runner]:-}" == *[[:space:]]"$word"[[:space:]]* ]]; then
      runner_value=1
    fi
  elif [[ "$word" =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; then
    :
  elif [ "$runner_operands" -gt 0 ]; then
    runner_operands=$((runner_operands - 1))
  elif [[ ! "$word" =~ ^[0-9]+$ && "$word" != '$'* ]]; then
    runner=""
    return 1
  fi
  return 0
}

# env -S (or --split-string) at k: its value, in the word or the next, is read as env's own words,
# which name the program. The rest of the command is that program's arguments.
tw_split_string() {
  local value
  case "$word" in
    -S | --split-string) value=${words[k + 1]:-} k=$((k + 1)) ;;
    -S*) value=${word#-S} ;;
    *) value=${word#--split-string=} ;;
  esac
  tw_programs_in_shell "env $value" "$label"
  runner=""
}

# The script that `bash -c` or `sh -c` is given, or trap's command, read as a script of its own; or
# the here-document a shell given no script reads its commands from.
tw_script_argument() {
  local j=$((k + 1)) script_named=0
  if [ "$word" != trap ]; then
    while [ "$j" -lt "$count" ] && [[ "${kinds[j]}" == [wq] ]] && [ "${words[j]}" != "-c" ]; do
      [[ "${words[j]}" == [-+]* ]] || script_named=1
      j=$((j + 1))
    done
    if [ "${words[j]:-}" != "-c" ]; then
      [ "$script_named" -eq 1 ] || tw_script_on_input "$j"
      return
    fi
    j=$((j + 1))
  fi
  if [ "$j" -lt "$count" ] && [[ "${kinds[j]}" == [wq] ]] && [ "${words[j]}" != "-" ]; then
    tw_programs_in_shell "${words[j]}" "$label"
  fi
}

# A here-document given, from j on, to the shell at k, which has no script: its commands.
tw_script_on_input() {
  local j=$1
  while [ "$j" -lt "$count" ] && [ "${kinds[j]}" == r ]; do
    [ -z "${here_documents[j]:-}" ] || tw_programs_in_shell "${here_documents[j]}" "$label"
    j=$((j + 2))
  done
}

# The programs a CMake script runs: the word after COMMAND, and the commands of the shell scripts
# it writes. Those lie in set()'s strings of more than one line; its other strings of more than
# one line are XML or HTML, which begin with "<".
tw_programs_in_cmake() {
  local text="$1" label="$2" i=0 n=${#1} c command="" depth=0 argument after_command=0 found
  while [ "$i" -lt "$n" ]; do
    c=${text:i:1}
    if [[ "$c" == "#" ]]; then
      if [[ "${text:i+1:20}" =~ ^\[(=*)\[ ]]; then
        tw_find "$text" "]${BASH_REMATCH[1]}]" "$i"
      else
        tw_find "$text" $'\n' "$i"
      fi
      i=$found
    elif [[ "$c" == '"' ]]; then
      tw_cmake_quoted
      tw_cmake_argument "$argument" quoted
    elif [[ "$c" == "[" && "${text:i:20}" =~ ^\[(=*)\[ ]]; then
      i=$((i + ${#BASH_REMATCH[0]}))
      tw_find "$text" "]${BASH_REMATCH[1]}]" "$i"
      argument=${text:i:found-i} i=$((found + ${#BASH_REMATCH[0]}))
      tw_cmake_argument "$argument" bracket
    elif [[ "$c" == "(" ]]; then
      depth=$((depth + 1)) i=$((i + 1))
    elif [[ "$c" == ")" ]]; then
      depth=$((depth - 1)) i=$((i + 1))
    elif [[ "$c" =~ [[:space:]] ]]; then
      i=$((i + 1))
    else
      argument=${text:i}
      argument=${argument%%[[:space:]()\"#]*}
      i=$((i + ${#argument}))
      if [ "$depth" -eq 0 ]; then
        command=${argument,,}
      else
        tw_cmake_argument "$argument" unquoted
      fi
    fi
  done
}

# A quoted CMake argument from i, its escapes undone, in argument.
tw_cmake_quoted() {
  local j=$((i + 1)) raw
  while [ "$j" -lt "$n" ] && [ "${text:j:1}" != '"' ]; do
    [ "${text:j:1}" != '\' ] || j=$((j + 1))
    j=$((j + 1))
  done
  raw=${text:i+1:j-i-1} i=$((j + 1))
  argument=${raw//\\\\/$'\x01'}
  argument=${argument//\\\"/\"}
  argument=${argument//\\n/$'\n'}
  argument=${argument//\\t/$'\t'}
  argument=${argument//\\;/;}
  argument=${argument//\\\$/\$}
  argument=${argument//$'\x01'/\\}
}

# An argument of the command being read: the program after COMMAND, or a shell script.
tw_cmake_argument() {
  if [ "$after_command" -eq 1 ]; then
    after_command=0
    [[ "$1" == '$'* ]] || echo "$1 $label"
  elif [ "$2" == unquoted ] && [ "$1" == COMMAND ]; then
    after_command=1
  elif [ "$command" == set ] && [ "$2" != unquoted ] && [[ "$1" == *$'\n'* && "$1" != "<"* ]]; then
    tw_programs_in_shell "$1" "$label"
  fi
}

# The programs that C++ sources run through system(), popen() or an exec function, given as a
# string literal.
tw_programs_in_cpp() {
  local call literal
  while IFS= read -r call; do
    literal=${call#*\"}
    literal=${literal%\"}
    tw_programs_in_shell "${literal//\\\"/\"}" "$2"
  done < <(grep -oE '\b(system|popen|exec[lv]p?e?)\("([^"\\]|\\.)*"' <<<"$1")
}
