#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, and builds the
# cross-compiled dependencies (SDL 1.2, libpng, minizip) for both mingw targets.
# Idempotent: packages already present are not reinstalled and built dependencies are cached
# outside the clone, in $TARNBOX_DEPS (default /var/cache/tarnbox-deps), keyed by target and version,
# with the output of each dependency build in $TARNBOX_DEPS/logs.  Runs as root or as a user with
# sudo; TARNBOX_JOBS limits the parallel compile jobs.
set -euo pipefail

DEPS=${TARNBOX_DEPS:-/var/cache/tarnbox-deps}
JOBS=${TARNBOX_JOBS:-$(nproc)}
say() { printf '[setup] %s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }
# Package installs, apt's source list and a cache folder under /var/cache need root: run those
# through sudo when the set-up runs as another user.  Everything else runs as the caller.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    die "this step needs root and sudo is not installed: $*"
  fi
}

PACKAGES=(
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools binutils-mingw-w64 libz-mingw-w64-dev
  wine wine64 xvfb xauth x11-apps cmake make g++ dpkg-dev googletest pkg-config
  cpmtools libdsk-utils zip unzip arj lhasa python3 python3-dbfread python3-dbf dbview
  pngcheck imagemagick python3-pil sox pasmo z80asm libz80ex-dev python3-pyftpdlib jlha-utils
  clang libpng-dev libminizip-dev zlib1g-dev
)

# What a finished set-up leaves in $STAMP: this script's hash, each package's installed version
# and each built dependency with its version.  When all of that still holds, nothing is checked
# again: the set-up then takes a fraction of a second.
STAMP=$DEPS/setup.stamp
installed_state() {
  sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1
  dpkg-query -W -f='${Package} ${Version} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null | sort
  local host
  for host in x86_64-w64-mingw32 i686-w64-mingw32; do
    ls -a "$DEPS/$host" 2>/dev/null | grep -E '^\.(sdl|png|minizip)-' | sed "s|^|$host |"
  done
  return 0
}
set_up_already() {
  [ -f "$STAMP" ] && [ "$(installed_state)" = "$(cat "$STAMP")" ] || return 1
  say "set up already (nothing changed since $(date -r "$STAMP" '+%Y-%m-%d %H:%M'))"
}
set_up_already && exit 0

# The cache folder belongs to the user running the set-up; one under a root-owned folder (the
# default) is made through sudo.  An existing folder the user cannot write is used only for
# reading: a step that would have to write into it stops with a message.
if [ ! -e "$DEPS" ] && ! mkdir -p "$DEPS" 2>/dev/null; then
  say "making $DEPS for $(id -un) (through sudo)"
  as_root install -d -o "$(id -u)" -g "$(id -g)" "$DEPS"
fi
# Two set-ups at once (the run and the test command started together) would unpack and build
# into the same folders of the cache: the second waits here for the first, holding a lock on
# the cache folder itself (a lock on the folder needs no write access to it), and then finds
# the work done.
exec 9<"$DEPS" || die "cannot open $DEPS"
if ! flock -n 9; then
  say "another set-up is running on $DEPS: waiting for it to end"
  flock 9 || die "could not lock $DEPS"
  set_up_already && exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing Debian packages: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  say "Debian packages already installed"
fi
if dpkg-query -W -f='${Status}' wine32 2>/dev/null | grep -q 'install ok installed'; then
  say "warning: wine32 is installed; the tests call /usr/lib/wine/wine64 directly"
fi

# Source packages need a deb-src entry.  Where apt knows none, derive one from the machine's own
# Debian entry (deb822 debian.sources, or the one-line sources.list of older installs).
SRC_LIST_DIR=/etc/apt/sources.list.d
deb_src_ready=
# (grep reads the whole listing: with pipefail, a grep -q leaving early fails the pipe.)
apt_has_sources() { apt-cache showsrc zlib 2>/dev/null | grep '^Version:' >/dev/null; }
ensure_deb_src() {
  [ -z "$deb_src_ready" ] || return 0
  deb_src_ready=1
  apt_has_sources && return 0
  if [ -f "$SRC_LIST_DIR/debian.sources" ]; then
    say "adding a deb-src entry derived from $SRC_LIST_DIR/debian.sources"
    sed 's/^Types: deb$/Types: deb-src/' "$SRC_LIST_DIR/debian.sources" |
      as_root tee "$SRC_LIST_DIR/tarnbox-src.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ] && grep -Eq '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
    say "adding deb-src entries derived from /etc/apt/sources.list"
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list |
      as_root tee "$SRC_LIST_DIR/tarnbox-src.list" >/dev/null
  else
    die "apt knows no source packages and there is no Debian entry (debian.sources or sources.list) to derive one from"
  fi
  as_root apt-get update -qq
  apt_has_sources || die "apt still lists no source packages after adding a deb-src entry"
}

LOGS=$DEPS/logs
need_writable() { # what is to be written
  [ -w "$DEPS" ] || die "$DEPS is not writable by $(id -un), and $1 is not in it yet: make it writable or set TARNBOX_DEPS to another folder"
  mkdir -p "$LOGS"
}
# Runs a command with its output in a log file; on failure shows the log's last lines and fails.
logged() { # log description command...
  local log=$1 what=$2
  shift 2
  if ! "$@" >"$log" 2>&1; then
    say "error: $what failed; the last lines of $log:"
    tail -n 40 "$log" >&2
    return 1
  fi
}

SRC=$DEPS/src
fetch_source() { # package, directory glob
  local pkg=$1 glob=$2
  if ! ls -d "$SRC"/$glob >/dev/null 2>&1; then
    need_writable "the source package $pkg"
    ensure_deb_src
    mkdir -p "$SRC"
    say "fetching the source package $pkg"
    # The newest version listed is not always served: try each listed version in turn.
    local v ok= log=$LOGS/fetch-$pkg.log
    : >"$log"
    for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u -r -V); do
      rm -f "$SRC/${pkg}_"*.dsc
      if (cd "$SRC" && apt-get source --download-only -q "$pkg=$v") >>"$log" 2>&1; then ok=1; break; fi
    done
    if [ -z "$ok" ]; then
      say "error: no version of the source package $pkg could be fetched; the last lines of $log:"
      tail -n 40 "$log" >&2
      exit 1
    fi
    local d
    for d in "$SRC"/${pkg}_*.dsc; do
      logged "$LOGS/unpack-$pkg.log" "unpacking $d" bash -c 'cd "$1" && dpkg-source -x --no-check "$2"' _ "$SRC" "$d" || exit 1
    done
  fi
  ls -d "$SRC"/$glob | head -n 1
}

SDL_SRC=$(fetch_source libsdl1.2 'libsdl1.2-*/')
PNG_SRC=$(fetch_source libpng1.6 'libpng1.6-*/')
ZLIB_SRC=$(fetch_source zlib 'zlib-*/')
SDL_VER=$(basename "$SDL_SRC" | sed 's/^libsdl1.2-//')
PNG_VER=$(basename "$PNG_SRC" | sed 's/^libpng1.6-//')
ZLIB_VER=$(basename "$ZLIB_SRC" | sed 's/^zlib-//')

# The two targets build side by side and share TARNBOX_JOBS between them.
TARGET_JOBS=$(( JOBS / 2 > 0 ? JOBS / 2 : 1 ))

# Configures, builds and installs one autoconf source tree for a host, output in a log.
autotools_build() { # name source host prefix configure-options...
  local name=$1 src=$2 host=$3 prefix=$4
  shift 4
  local b=$DEPS/build-$name-$host
  rm -rf "$b"; cp -r "$src" "$b"
  logged "$LOGS/$name-$host.log" "building $name for $host" bash -c '
      cd "$1" && shift && ./configure "$@" && make -j"$JOBS" && make install' _ \
    "$b" --host="$host" --prefix="$prefix" "$@" || return 1
  rm -rf "$b"
}

build_target() {
  local host=$1
  local prefix=$DEPS/$host
  if [ -f "$prefix/.sdl-$SDL_VER" ] && [ -f "$prefix/.png-$PNG_VER" ] && [ -f "$prefix/.minizip-$ZLIB_VER" ]; then
    say "dependencies for $host are in $prefix"
    return 0
  fi
  need_writable "the build for $host"
  mkdir -p "$prefix/lib" "$prefix/include"
  export JOBS=$TARGET_JOBS
  if [ ! -f "$prefix/.sdl-$SDL_VER" ]; then
    say "building SDL $SDL_VER for $host (log: $LOGS/sdl-$host.log)"
    autotools_build sdl "$SDL_SRC" "$host" "$prefix" --disable-shared --enable-static || return 1
    touch "$prefix/.sdl-$SDL_VER"
  fi
  if [ ! -f "$prefix/.png-$PNG_VER" ]; then
    say "building libpng $PNG_VER for $host (log: $LOGS/png-$host.log)"
    autotools_build png "$PNG_SRC" "$host" "$prefix" --disable-shared \
      CPPFLAGS="-I/usr/$host/include" LDFLAGS="-L/usr/$host/lib" || return 1
    touch "$prefix/.png-$PNG_VER"
  fi
  if [ ! -f "$prefix/.minizip-$ZLIB_VER" ]; then
    say "building minizip (zlib $ZLIB_VER) for $host (log: $LOGS/minizip-$host.log)"
    local mz=$ZLIB_SRC/contrib/minizip b=$DEPS/build-minizip-$host
    rm -rf "$b"; mkdir -p "$b" "$prefix/include/minizip"
    logged "$LOGS/minizip-$host.log" "building minizip for $host" bash -c '
        mz=$1 b=$2 host=$3 prefix=$4
        for f in ioapi unzip zip iowin32; do
          "$host-gcc" -O2 -c -I"$mz" -I/usr/$host/include "$mz/$f.c" -o "$b/$f.o" || exit 1
        done
        "$host-ar" rcs "$prefix/lib/libminizip.a" "$b"/*.o &&
        cp "$mz"/ioapi.h "$mz"/unzip.h "$mz"/zip.h "$mz"/iowin32.h "$mz"/crypt.h "$prefix/include/minizip/"' _ \
      "$mz" "$b" "$host" "$prefix" || return 1
    rm -rf "$b"; touch "$prefix/.minizip-$ZLIB_VER"
  fi
  say "dependencies for $host are in $prefix"
}

build_target x86_64-w64-mingw32 &
p1=$!
build_target i686-w64-mingw32 &
p2=$!
status=0
wait $p1 || status=1
wait $p2 || status=1
[ $status -eq 0 ] || die "the dependencies could not be built (see the messages above)"
# Recorded only after everything is in place (and only where the cache folder is writable).
if [ -w "$DEPS" ]; then
  installed_state >"$STAMP.tmp" && mv -f "$STAMP.tmp" "$STAMP"
fi
say "done"
