# Writes the map page of the bundle: our template with Debian's Leaflet script and
# style sheet copied into it, so that the page needs no file beside it.
# cmake -DTEMPLATE=... -DLEAFLET_DIR=... -DOUTPUT=... -P inline_leaflet.cmake
foreach(var TEMPLATE LEAFLET_DIR OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "inline_leaflet: ${var} is not set")
  endif()
endforeach()
file(READ ${TEMPLATE} page)
file(READ ${LEAFLET_DIR}/leaflet.css css)
file(READ ${LEAFLET_DIR}/leaflet.min.js js)
# The script closes no element of the page: a "</script" inside it would.
string(FIND "${js}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "inline_leaflet: the Leaflet script holds </script")
endif()
string(REPLACE "/*LEAFLET_CSS*/" "${css}" page "${page}")
string(REPLACE "/*LEAFLET_JS*/" "${js}" page "${page}")
file(WRITE ${OUTPUT}.new "${page}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
