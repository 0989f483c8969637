#!/usr/bin/env bash
# Runs a command with a HOME of its own whose ALSA configuration makes the null device the
# default, so the Wine programs it starts find one wave-out device.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/companion-sound.XXXXXX")
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$home/.asoundrc"
HOME=$home "$@"
rc=$?
rm -rf "$home"
exit $rc
