# Stamps the page with its build: a version made from the files a visit loads, written into
# the page (which asks for its script, wasm and data with it) and into the service worker
# (which caches exactly those files under it, each checked against its SHA-256 here). A new build changes the version, so a browser
# that has the old one installs the new set whole and never mixes the two.
#   cmake -DDIST=dir -DSOURCE=platform/web -P stamp-build.cmake
set(files moonblade.js moonblade.wasm moonblade.data manifest.webmanifest icon-192.png icon-512.png
    icon.svg)
set(stamp "")
set(MB_BUILD_FILES "")
foreach(f ${files})
  file(SHA256 ${DIST}/${f} hash)
  string(APPEND stamp "${f} ${hash}\n")
  # The service worker checks each file it caches against these.
  string(APPEND MB_BUILD_FILES "  \"${f}\": \"${hash}\",\n")
endforeach()
foreach(f index.html service-worker.js)
  file(SHA256 ${SOURCE}/${f} hash)
  string(APPEND stamp "${f} ${hash}\n")
endforeach()
string(SHA256 version "${stamp}")
string(SUBSTRING "${version}" 0 16 MB_BUILD_VERSION)
configure_file(${SOURCE}/index.html ${DIST}/index.html @ONLY)
configure_file(${SOURCE}/service-worker.js ${DIST}/sw.js @ONLY)
file(WRITE ${DIST}/build.txt "${MB_BUILD_VERSION}\n")
