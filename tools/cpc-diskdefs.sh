# Sourced by the fixture scripts that make or check CPC discs with cpmtools.
# cpc_diskdefs [DIR] writes DIR/diskdefs (default ./diskdefs), which cpmtools reads in place of
# the system file of the folder it runs in: the CPC
# system and data formats and a 42-track data format.  It is written under a name of its own
# and moved into place, so that a check run at the same time in the same folder never reads a
# half-written file.
cpc_diskdefs() {
  local dir=${1:-.} fmt boot tracks
  for fmt in cpcsys:2:40 cpcdata:0:40 cpcdata42:0:42; do
    IFS=: read -r fmt boot tracks <<<"$fmt"
    printf 'diskdef %s\n  seclen 512\n  tracks %s\n  sectrk 9\n  blocksize 1024\n  maxdir 64\n  skew 1\n  boottrk %s\n  os 3\nend\n' \
      "$fmt" "$tracks" "$boot"
  done > "$dir/diskdefs.$$"
  mv -f "$dir/diskdefs.$$" "$dir/diskdefs"
}
