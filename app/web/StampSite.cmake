# Copies the page's files into SITE and writes the service worker's cache name from the digest
# of the built game (index.js, index.wasm, index.data), so a new build replaces the old cache.
file(GLOB files "${PAGE}/*")
file(COPY ${files} DESTINATION "${SITE}")
set(digest "")
foreach(built index.js index.wasm index.data)
  file(SHA256 "${SITE}/${built}" one)
  string(APPEND digest "${one}")
endforeach()
string(SHA256 version "${digest}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${SITE}/sw.js" worker)
string(REPLACE "@BUILD@" "${version}" worker "${worker}")
file(WRITE "${SITE}/sw.js" "${worker}")
