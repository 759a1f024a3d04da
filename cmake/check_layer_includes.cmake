# Fails when a source of a layer includes a header of a layer above it.
# Called with -DSTAMP=<file> -DFORBIDDEN=<prefix;prefix…> -DSOURCES=<file;file…>
foreach(source IN LISTS SOURCES)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    foreach(prefix IN LISTS FORBIDDEN)
      string(FIND "${line}" "\"${prefix}" found)
      if(NOT found EQUAL -1)
        message(FATAL_ERROR "${source}: upward include of a higher layer: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
file(TOUCH "${STAMP}")
