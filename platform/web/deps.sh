#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's own source packages, once: SDL2,
# SDL2_image (built-in PNG/JPEG readers), SDL2_mixer (built-in MP3 decoder), SDL2_ttf with
# FreeType, zlib and Chipmunk, compiled by Debian's emscripten into
#   $OUT/<key>/prefix
# where <key> names the source versions and this script, so a second build reuses it and a
# new Debian source version builds afresh. Nothing comes from anywhere but Debian's archive:
# emscripten's own library downloads are never used.
#
# Usage: platform/web/deps.sh OUT   (prints the prefix on its last line)
set -euo pipefail
OUT=$(realpath -m "${1:?usage: deps.sh OUT}")
HERE=$(cd "$(dirname "$0")" && pwd)
JOBS=${JOBS:-$(nproc)}
. "$HERE/toolchain.sh"

SOURCES=(zlib freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf chipmunk)

# apt-get source needs deb-src entries; add them for this machine's own suites when missing.
ensure_deb_src() {
  if [ -n "$(apt-cache showsrc zlib 2>/dev/null | grep '^Version:')" ]; then return; fi
  if [ "$(id -u)" != 0 ]; then
    echo "deps.sh: apt has no deb-src entries; run as root, or add them for your suite" >&2
    exit 1
  fi
  local list=/etc/apt/sources.list.d/moonblade-deb-src.sources
  echo "deps.sh: adding Debian source entries in $list" >&2
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    sort -u | awk '{print "Types: deb-src\nURIs: " $1 "\nSuites: " $2 "\nComponents: " $3 "\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n"}' >"$list"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# The versions Debian offers for a source package, newest first.
source_versions() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/{print $2}' | sort -Vru
}

ensure_deb_src
versions=""
for s in "${SOURCES[@]}"; do versions+="$s=$(source_versions "$s" | tr '\n' ',') "; done
key=$( (echo "$versions"; emcc --version 2>/dev/null | sed -n 1p; cat "$0" "$HERE/toolchain.sh") | sha256sum | cut -c1-16)
ROOT="$OUT/$key"
PREFIX="$ROOT/prefix"
if [ -f "$ROOT/done" ]; then
  echo "deps.sh: reusing $ROOT ($versions)" >&2
  echo "$PREFIX"
  exit 0
fi
echo "deps.sh: building $versions into $ROOT" >&2
rm -rf "$ROOT"
mkdir -p "$ROOT/src" "$PREFIX"

# Unpacks the Debian source package $1 (with Debian's patches applied) and prints its folder:
# the newest version that downloads (a security suite may list a version that its mirror
# does not hold as source).
fetch() {
  local dir="$ROOT/src/$1" v
  mkdir -p "$dir"
  for v in $(source_versions "$1"); do
    if (cd "$dir" && apt-get source -qq "$1=$v" >"$dir.log" 2>&1); then
      echo "deps.sh: $1 $v" >&2
      find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
      return
    fi
  done
  cat "$dir.log" >&2
  exit 1
}

cmake_build() {  # source folder, then extra configure flags
  local src=$1; shift
  local bld="$ROOT/build/$(basename "$src")"
  emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$bld.log" 2>&1 || { tail -40 "$bld.log" >&2; exit 1; }
  cmake --build "$bld" -j "$JOBS" >>"$bld.log" 2>&1 || { tail -40 "$bld.log" >&2; exit 1; }
  cmake --install "$bld" >>"$bld.log" 2>&1 || { tail -40 "$bld.log" >&2; exit 1; }
}

mkdir -p "$ROOT/build"
# Debian's zlib source drops the files its CMake build names: its own configure script builds it.
zlib=$(fetch zlib)
(cd "$zlib" && emconfigure ./configure --static --prefix="$PREFIX" && emmake make -j "$JOBS" libz.a &&
  emmake make install) >"$ROOT/build/zlib.log" 2>&1 || { tail -40 "$ROOT/build/zlib.log" >&2; exit 1; }
# FreeType reads gzip fonts with the zlib above rather than its own copy of it.
cmake_build "$(fetch freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# No threads: a page without cross-origin isolation has no shared memory for them.
cmake_build "$(fetch libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
cmake_build "$(fetch libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG_SAVE=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF
cmake_build "$(fetch libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
  -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
cmake_build "$(fetch libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
cmake_build "$(fetch chipmunk)" -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON -DINSTALL_STATIC=ON

# The JSON library is header-only: Debian's own package provides it.
mkdir -p "$PREFIX/include"
cp -r /usr/include/nlohmann "$PREFIX/include/"

rm -rf "$ROOT/src" "$ROOT/build"
echo "$versions" >"$ROOT/done"
# Libraries built for other versions (or by an earlier form of this script) are of no more use.
find "$OUT" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
echo "$PREFIX"
