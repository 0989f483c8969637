#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine, and builds the
# cross-compiled dependencies (SDL 1.2, libpng, minizip) for both mingw targets.
# Idempotent: packages already present are not reinstalled and built dependencies are cached
# outside the clone, in $TARNBOX_DEPS (default /var/cache/tarnbox-deps), keyed by target and version.
set -euo pipefail

DEPS=${TARNBOX_DEPS:-/var/cache/tarnbox-deps}
JOBS=$(nproc)
say() { printf '[setup] %s\n' "$*" >&2; }
# Package installs and the system-wide cache need root; use sudo when run as another user.
ROOT=()
[ "$(id -u)" -eq 0 ] || ROOT=(sudo)

PACKAGES=(
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools binutils-mingw-w64 libz-mingw-w64-dev
  wine wine64 xvfb xauth x11-apps cmake make g++ dpkg-dev googletest pkg-config
  cpmtools libdsk-utils zip unzip arj lhasa python3 python3-dbfread python3-dbf dbview
  pngcheck imagemagick python3-pil sox pasmo z80asm libz80ex-dev python3-pyftpdlib
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${ROOT[@]}" apt-get update -qq
  "${ROOT[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  say "Debian packages already installed"
fi
if dpkg-query -W -f='${Status}' wine32 2>/dev/null | grep -q 'install ok installed'; then
  say "warning: wine32 is installed; the tests call /usr/lib/wine/wine64 directly"
fi

# Source packages need a deb-src entry: derive it from the machine's own entry.
SRC_LIST=/etc/apt/sources.list.d/tarnbox-src.sources
ensure_deb_src() {
  if [ ! -f "$SRC_LIST" ]; then
    say "adding a deb-src entry derived from /etc/apt/sources.list.d/debian.sources"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${ROOT[@]}" tee "$SRC_LIST" >/dev/null
    "${ROOT[@]}" apt-get update -qq
  fi
}

SRC=$DEPS/src
mkdir -p "$SRC"
fetch_source() { # package, directory glob
  local pkg=$1 glob=$2
  if ! ls -d "$SRC"/$glob >/dev/null 2>&1; then
    ensure_deb_src
    say "fetching the source package $pkg"
    # The newest version listed is not always served: try each listed version in turn.
    local v ok=
    for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u -r -V); do
      rm -f "$SRC/${pkg}_"*.dsc
      if (cd "$SRC" && apt-get source --download-only -qq "$pkg=$v" >/dev/null 2>&1); then ok=1; break; fi
    done
    [ -n "$ok" ] || { say "error: no version of the source package $pkg could be fetched"; exit 1; }
    (cd "$SRC" && for d in "$SRC"/${pkg}_*.dsc; do dpkg-source -x --no-check "$d" >/dev/null; done)
  fi
  ls -d "$SRC"/$glob | head -n 1
}

SDL_SRC=$(fetch_source libsdl1.2 'libsdl1.2-*/')
PNG_SRC=$(fetch_source libpng1.6 'libpng1.6-*/')
ZLIB_SRC=$(fetch_source zlib 'zlib-*/')
SDL_VER=$(basename "$SDL_SRC" | sed 's/^libsdl1.2-//')
PNG_VER=$(basename "$PNG_SRC" | sed 's/^libpng1.6-//')
ZLIB_VER=$(basename "$ZLIB_SRC" | sed 's/^zlib-//')

build_target() {
  local host=$1
  local prefix=$DEPS/$host
  mkdir -p "$prefix/lib" "$prefix/include"
  if [ ! -f "$prefix/.sdl-$SDL_VER" ]; then
    say "building SDL $SDL_VER for $host"
    rm -rf "$DEPS/build-sdl-$host"; cp -r "$SDL_SRC" "$DEPS/build-sdl-$host"
    (cd "$DEPS/build-sdl-$host" && ./configure -q --host="$host" --prefix="$prefix" \
        --disable-shared --enable-static >/dev/null && make -s -j"$JOBS" >/dev/null 2>&1 && make -s install >/dev/null 2>&1)
    rm -rf "$DEPS/build-sdl-$host"; touch "$prefix/.sdl-$SDL_VER"
  fi
  if [ ! -f "$prefix/.png-$PNG_VER" ]; then
    say "building libpng $PNG_VER for $host"
    rm -rf "$DEPS/build-png-$host"; cp -r "$PNG_SRC" "$DEPS/build-png-$host"
    (cd "$DEPS/build-png-$host" && ./configure -q --host="$host" --prefix="$prefix" --disable-shared \
        CPPFLAGS="-I/usr/$host/include" LDFLAGS="-L/usr/$host/lib" >/dev/null && \
        make -s -j"$JOBS" >/dev/null 2>&1 && make -s install >/dev/null 2>&1)
    rm -rf "$DEPS/build-png-$host"; touch "$prefix/.png-$PNG_VER"
  fi
  if [ ! -f "$prefix/.minizip-$ZLIB_VER" ]; then
    say "building minizip (zlib $ZLIB_VER) for $host"
    local mz=$ZLIB_SRC/contrib/minizip b=$DEPS/build-minizip-$host
    rm -rf "$b"; mkdir -p "$b" "$prefix/include/minizip"
    for f in ioapi unzip zip iowin32; do
      "$host-gcc" -O2 -c -I"$mz" -I/usr/$host/include "$mz/$f.c" -o "$b/$f.o"
    done
    "$host-ar" rcs "$prefix/lib/libminizip.a" "$b"/*.o
    cp "$mz"/ioapi.h "$mz"/unzip.h "$mz"/zip.h "$mz"/iowin32.h "$mz"/crypt.h "$prefix/include/minizip/"
    rm -rf "$b"; touch "$prefix/.minizip-$ZLIB_VER"
  fi
  say "dependencies for $host are in $prefix"
}

build_target x86_64-w64-mingw32 &
p1=$!
build_target i686-w64-mingw32 &
p2=$!
wait $p1; wait $p2
say "done"
