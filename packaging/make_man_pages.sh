#!/usr/bin/env bash
# Writes vexcord-cli.1 from the program's own --help texts, so the page and the program
# cannot disagree: one section per command with its options.
# Usage: packaging/make_man_pages.sh PATH/TO/vexcord-cli OUTPUT-FOLDER VERSION
set -euo pipefail
cli=$1
out=$2
version=$3
mkdir -p "$out"
page="$out/vexcord-cli.1"
roff() { sed -e 's/\\/\\e/g' -e 's/^\./\\\&./' -e "s/^'/\\\\\\&'/" -e 's/-/\\-/g'; }
{
  echo ".TH VEXCORD-CLI 1 \"\" \"Vexcord $version\" \"User Commands\""
  echo ".SH NAME"
  echo "vexcord-cli \\- rip audio CDs, convert audio files and record audio CDs"
  echo ".SH SYNOPSIS"
  echo ".B vexcord-cli"
  echo ".I command"
  echo "[\\fIoptions\\fR]"
  echo ".SH DESCRIPTION"
  "$cli" --help | sed -n '3p' | roff
  for command in $("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p'); do
    echo ".SH COMMAND: $(echo "$command" | tr a-z A-Z)"
    echo ".B $("$cli" "$command" --help | sed -n '1s/^Usage: //p' | roff)"
    echo ".PP"
    # The description, and the actions some commands list below it, one a line.
    "$cli" "$command" --help | sed -n '2p' | roff
    # (awk reads to the end: leaving early would break the pipe under pipefail.)
    "$cli" "$command" --help | awk 'NR >= 3 && /^Options:/ { done = 1 }
      !done && NR >= 3 && /^  / { line = substr($0, 3); split(line, parts, /  +/)
        text = substr(line, length(parts[1]) + 1); sub(/^ +/, "", text)
        print "@@TP\n" parts[1] "\n" text }' | roff | sed 's/^@@TP$/.TP/'
    # Each option: its names on a .TP line, its text (continuation lines joined) below.
    "$cli" "$command" --help | awk '
      /^Options:/ || /^Arguments:/ { on = 1; next }
      on && /^  [-a-zA-Z]/ {
        if (names != "") print "@@TP\n" names "\n" text
        line = substr($0, 3)
        split(line, parts, /  +/)
        names = parts[1]; text = substr(line, length(parts[1]) + 1)
        sub(/^ +/, "", text); next }
      on && /^   +/ { t = $0; sub(/^ +/, "", t); text = text " " t; next }
      END { if (names != "") print "@@TP\n" names "\n" text }' | roff | sed 's/^@@TP$/.TP/'
  done
  echo ".SH EXIT STATUS"
  echo "0 on success, 1 when the job failed, 2 for bad arguments."
  echo ".SH FILES"
  echo ".TP"
  echo "\$XDG_CONFIG_HOME/Quillbent/Vexcord 6.conf"
  echo "the settings, shared with the desktop program"
  echo ".TP"
  echo "\$XDG_DATA_HOME/Quillbent/Vexcord 6/CDPLAYER.INI"
  echo "the local CD database"
  echo ".SH EXAMPLES"
  echo ".nf"
  echo "vexcord\\-cli rip \\-d /dev/sr0 \\-o ~/Music \\-e flac"
  echo "vexcord\\-cli offset \\-d /dev/sr0 \\-\\-store"
  echo "vexcord\\-cli convert \\-e mp3 \\-s v2 ~/Music/flac"
  echo ".fi"
  echo ".SH SEE ALSO"
  echo ".BR vexcord (1)"
} >"$page"
