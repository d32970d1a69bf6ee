# Debian ships MuPDF as static libraries with a pkg-config file that lists the
# wrong dependencies, so the link line is spelled out here. Only libpdfsdk.so
# links it; everything else links that library.
add_library(mupdf_static INTERFACE)
target_link_libraries(mupdf_static INTERFACE
  -Wl,--exclude-libs,libmupdf.a:libmupdf-third.a
  mupdf mupdf-third harfbuzz freetype jbig2dec openjp2 jpeg gumbo mujs z m)
target_include_directories(mupdf_static INTERFACE /usr/include/freetype2)
