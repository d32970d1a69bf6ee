# Installs the build into a fresh prefix and checks what a desktop needs of
# it: the programs and the server package in the program folder, the links in
# bin, the launcher for PDFs and images, and the icon at every size.
# cmake -DBUILD_DIR=... -DPREFIX=... [-DVALIDATE=desktop-file-validate] -P InstallCheck.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file lib/texavo/Texavo lib/texavo/texavo-convert lib/texavo/Velqar
             lib/texavo/orrenPDF.qzip lib/texavo/Config.ini
             share/icons/hicolor/scalable/apps/texavo.svg)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(name Texavo texavo-convert)
  if(NOT IS_SYMLINK "${PREFIX}/bin/${name}")
    message(FATAL_ERROR "bin/${name} is not a link")
  endif()
  file(REAL_PATH "${PREFIX}/bin/${name}" target)
  file(REAL_PATH "${PREFIX}/lib/texavo/${name}" expected)
  if(NOT target STREQUAL expected)
    message(FATAL_ERROR "bin/${name} leads to ${target}")
  endif()
endforeach()

# The icon at each size: a PNG whose header gives that width and height.
foreach(size 16 24 32 48 64 128 256)
  set(png "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/texavo.png")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "no icon of ${size} pixels")
  endif()
  file(READ "${png}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 dimensions)
  math(EXPR width "0x${dimensions}" OUTPUT_FORMAT DECIMAL)
  math(EXPR expected "(${size} << 32) | ${size}" OUTPUT_FORMAT DECIMAL)
  if(NOT width EQUAL expected)
    message(FATAL_ERROR "icon ${size}: header ${dimensions}")
  endif()
endforeach()

# The launcher starts the installed program with the files it is given.
set(launcher "${PREFIX}/share/applications/texavo.desktop")
file(READ "${launcher}" text)
foreach(line "Exec=\"${PREFIX}/lib/texavo/Texavo\" %F" "Icon=texavo" "Type=Application")
  string(FIND "${text}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the launcher lacks the line: ${line}")
  endif()
endforeach()
string(REGEX MATCH "\nMimeType=([^\n]*)" mime "${text}")
foreach(type application/pdf image/png image/jpeg image/tiff image/bmp image/jp2)
  string(FIND "${CMAKE_MATCH_1}" "${type};" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the launcher does not take ${type}")
  endif()
endforeach()
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${launcher}" RESULT_VARIABLE valid
                  OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(NOT valid EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate: ${report}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
