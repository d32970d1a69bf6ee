# texavo_stamp_version(<target> <a.b.c.d>)
# Stamps the version record into <target>: an ELF note "Texavo" of type 1 whose
# descriptor holds the four 16-bit parts, most significant first.
# platform::GetFileVersion reads it back from the file without running it.
function(texavo_stamp_version target version)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts n)
  if(NOT n EQUAL 4)
    message(FATAL_ERROR "texavo_stamp_version: '${version}' is not a.b.c.d")
  endif()
  list(GET parts 0 V0)
  list(GET parts 1 V1)
  list(GET parts 2 V2)
  list(GET parts 3 V3)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_note.c)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version_note.c.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
  set_property(TARGET ${target} PROPERTY TEXAVO_FILE_VERSION "${version}")
endfunction()
