# Sourced by the browser build's scripts: Debian's emscripten, with its library cache inside
# the build tree ($EM_CACHE, default build-web/emcache) so nothing is written under /usr and a
# library the cache lacks is built there rather than fetched.
: "${EM_CACHE:=$(pwd)/build-web/emcache}"
export EM_CACHE
# Debian's compiler ships a ready cache of its system libraries; the build tree's copy starts
# from it, and may grow (the cache is not frozen).
if [ ! -f "$EM_CACHE/sysroot_install.stamp" ] && [ -d /usr/share/emscripten/cache/sysroot ]; then
  mkdir -p "$EM_CACHE"
  cp -a /usr/share/emscripten/cache/. "$EM_CACHE/"
  rm -f "$EM_CACHE/cache.lock"
fi
export EM_FROZEN_CACHE=0
# emscripten's JavaScript tools require Debian's node modules (acorn); a node not installed
# from Debian does not look there by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
