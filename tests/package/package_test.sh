#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch root and uses
# it from there the way an installed system would: nothing of the build tree is reachable.
# Usage: package_test.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A home of its own, so no stored option of the user changes what the rip writes.
export HOME=$scratch/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset LD_LIBRARY_PATH VEXCORD_EXTRA_DRIVES

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/package/vexcord_*.deb)
root=$scratch/root
dpkg-deb -x "$deb" "$root"
usr=$(cd "$root/usr" && pwd -P)
libdir=$(cd "$usr/lib"/*/vexcord && pwd)
cli=$usr/bin/vexcord-cli

echo "== the package's fields and files"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libcdio19 libflac12 libmp3lame0; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib (computed by dpkg-shlibdeps): $depends"
done
[[ $(dpkg-deb -f "$deb" Maintainer) == *@* ]] || fail "no maintainer address"
for f in bin/vexcord bin/vexcord-cli share/vexcord/notify.wav share/vexcord/demo-disc.cue \
         share/vexcord/demo-disc.bin share/vexcord/freedbservers.txt share/doc/vexcord/copyright \
         share/man/man1/vexcord.1.gz share/man/man1/vexcord-cli.1.gz \
         share/bash-completion/completions/vexcord-cli share/icons/hicolor/scalable/apps/vexcord.svg \
         share/icons/hicolor/48x48/apps/vexcord.png; do
  [ -f "$usr/$f" ] || fail "missing /usr/$f"
done
for f in xacdda.so xa_secread.so vexcord_ffmpeg.so vexcord-ffmpeg-encoders libvexcord_platform.so; do
  [ -f "$libdir/$f" ] || fail "missing $f in the library folder"
done
# Nothing of the build tree may be what the programs find.
if readelf -d "$cli" "$libdir"/*.so | grep -E 'R(UN)?PATH' | grep -v '\$ORIGIN'; then
  fail "a library search path outside the package"
fi
if ! file "$usr/share/icons/hicolor/48x48/apps/vexcord.png" | grep -q '48 x 48'; then
  fail "the 48 px icon is not 48 x 48"
fi

echo "== lintian"
lintian --allow-root "$deb" >"$scratch/lintian.log" 2>&1 || true
if grep -E '^E: ' "$scratch/lintian.log"; then fail "lintian errors"; fi

echo "== vexcord-cli encoders lists every plug-in"
listed=$("$cli" encoders --json | sed -n 's/^ *"file": "\(.*\)",$/\1/p' | sort -u)
shipped=$(cd "$libdir" && ls xa_*.so | grep -v '^xa_secread\.so$' | sort)
[ -n "$shipped" ] || fail "no plug-ins in the package"
[ "$listed" = "$shipped" ] || fail "encoders lists [$(echo $listed)], the package holds [$(echo $shipped)]"

echo "== vexcord-cli rip of the shipped demo disc"
drives=$("$cli" drives)
[[ $drives == *"Vexcord Demo Disc"* ]] || fail "the demo disc is not offered: $drives"
rip() { # program output-folder
  "$1" rip -d "Vexcord Demo Disc" -o "$2" -e flac --cdtext --no-freedb --no-accuraterip \
    --no-log >"$2.log" 2>&1 || { cat "$2.log"; fail "$1 rip failed"; }
}
rip "$cli" "$scratch/installed"
rip "$build/bin/vexcord-cli" "$scratch/built"
count=$(find "$scratch/installed" -name '*.flac' | wc -l)
[ "$count" -eq 4 ] || fail "$count FLAC files instead of 4"
# The same program from the build tree writes the same bytes.
(cd "$scratch/installed" && find . -type f | sort) >"$scratch/installed.list"
(cd "$scratch/built" && find . -type f | sort) >"$scratch/built.list"
diff "$scratch/built.list" "$scratch/installed.list" || fail "the installed rip named files differently"
while read -r f; do
  cmp -s "$scratch/built/$f" "$scratch/installed/$f" || fail "$f differs from the build tree's rip"
done <"$scratch/installed.list"
tags=$(ffprobe -v error -show_entries format_tags=title,artist,album,track -of compact=p=0 \
  "$scratch/installed/The Vexcord Ensemble - Vexcord Demo Disc/01. Morning Arpeggios.flac")
for want in "title=Morning Arpeggios" "artist=The Vexcord Ensemble" "album=Vexcord Demo Disc"; do
  [[ ${tags,,} == *"${want,,}"* ]] || fail "track 1 tags lack $want: $tags"
done

# The companion files are found in share/vexcord/, and shown by a plain path.
sound=$("$cli" settings get b3d | tail -n 1)
[[ $sound == *"$usr/share/vexcord/notify.wav"* ]] ||
  fail "the completion sound is '$sound', not the shipped $usr/share/vexcord/notify.wav"

echo "== the desktop program starts from the package"
[[ $("$usr/bin/vexcord" --version) == "vexcord "* ]] || fail "vexcord --version"
set +e
QT_QPA_PLATFORM=offscreen VEXCORD_AUDIO_OUT=null timeout 8 "$usr/bin/vexcord" >"$scratch/gui.log" 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || { cat "$scratch/gui.log"; fail "vexcord ended with $status instead of running"; }

echo "== desktop entry and AppStream metainfo"
desktop-file-validate "$usr/share/applications/org.quillbent.Vexcord.desktop" || fail "desktop-file-validate"
grep -q '^MimeType=.*x-content/audio-cdda;' "$usr/share/applications/org.quillbent.Vexcord.desktop" ||
  fail "the desktop entry does not offer itself for audio CDs"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/org.quillbent.Vexcord.metainfo.xml" ||
  fail "appstreamcli validate"

echo "== man pages render and carry every option of --help"
for page in vexcord vexcord-cli; do
  warnings=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >"$scratch/$page.txt")
  [ -z "$warnings" ] || fail "man $page: $warnings"
  grep -q "^NAME" "$scratch/$page.txt" || fail "man $page has no NAME section"
done
options_of() { grep -oE -- '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[ ,]*//' | sort -u; }
for option in $("$usr/bin/vexcord" --help | options_of); do
  grep -qF -- "$option" "$scratch/vexcord.txt" || fail "vexcord(1) lacks $option"
done
for command in $("$cli" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p'); do
  grep -q "^COMMAND: ${command^^}" "$scratch/vexcord-cli.txt" || fail "vexcord-cli(1) lacks $command"
  for option in $("$cli" "$command" --help | sed -n '/^Options:/,$p' | options_of); do
    grep -qF -- "$option" "$scratch/vexcord-cli.txt" || fail "vexcord-cli(1) lacks $command $option"
  done
done

echo "== bash completion"
complete_words() { # words... ; prints the candidates for the last word
  PATH="$usr/bin:$PATH" bash --norc --noprofile -c '
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _vexcord_cli
    printf "%s\n" "${COMPREPLY[@]}"' "$usr/share/bash-completion/completions/vexcord-cli" "$@"
}
check_completion() { # expected, words...
  local want=$1
  shift
  local got
  got=$(complete_words "$@" | sort | tr '\n' ' ')
  [ "$got" = "$want " ] || fail "completing '$*' gave '$got', wanted '$want'"
}
check_completion "recorders rip" vexcord-cli r
check_completion "rip" vexcord-cli ri
check_completion "flac" vexcord-cli rip -e fla
check_completion "--no-accuraterip" vexcord-cli rip --no-acc
check_completion "Vexcord Demo Disc" vexcord-cli toc -d Vex

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "package: all checks passed"
