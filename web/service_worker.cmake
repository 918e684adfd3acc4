# Writes the service worker of the site: its version is a digest of the
# files it keeps, so that every change of the page makes a new one.
# Takes SITE_DIR, TEMPLATE and FILES (the site's files, separated by commas).
string(REPLACE "," ";" FILES "${FILES}")
set(contents "")
set(quoted "'./'")
foreach(file ${FILES})
  file(SHA256 ${SITE_DIR}/${file} digest)
  string(APPEND contents "${file} ${digest}\n")
  string(APPEND quoted ", '${file}'")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 PAGE_VERSION)
set(PAGE_FILES ${quoted})
configure_file(${TEMPLATE} ${SITE_DIR}/sw.js @ONLY)
