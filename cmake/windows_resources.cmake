# Gives a Windows program its icon, drawn from the page's logo, its version information and its
# manifest. The window depends on the manifest for sharp text on enlarged displays; any manifest
# also makes the system ignore a "PROGRAM.exe.local" folder that would lend the program libraries.
# On Linux this does nothing.
#
#   MANIFEST     the name of a manifest in windows_resources/ (program.manifest, for a window)
#   DESCRIPTION  what the version information calls the program (Nimbrale Serveur)
function(nimbrale_windows_resources program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MANIFEST;DESCRIPTION" "")
  if(NOT WIN32)
    return()
  endif()
  if(NOT arg_MANIFEST)
    set(arg_MANIFEST program.manifest)
  endif()
  if(NOT arg_DESCRIPTION)
    set(arg_DESCRIPTION "Nimbrale Serveur")
  endif()
  set(templates ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows_resources)
  set(folder ${NIMBRALE_GENERATED_DIR}/resources/${program})
  set(icon ${folder}/program.ico)
  set(manifest ${templates}/${arg_MANIFEST})
  set(description ${arg_DESCRIPTION})

  configure_file(${templates}/program.rc.in ${folder}/program.rc @ONLY)
  _nimbrale_draw_icon(${PROJECT_SOURCE_DIR}/ui/logo.svg ${icon})
  set_source_files_properties(${folder}/program.rc PROPERTIES OBJECT_DEPENDS "${icon};${manifest}")
  target_sources(${program} PRIVATE ${folder}/program.rc)
endfunction()

# The largest image stays a PNG file inside the icon; the others become bitmaps.
function(_nimbrale_draw_icon drawing icon)
  set(drawings)
  foreach(side 256 64 48 32 24 16)
    list(APPEND drawings
         COMMAND rsvg-convert --width ${side} --height ${side} --output ${side}.png ${drawing})
  endforeach()
  cmake_path(GET icon PARENT_PATH folder)
  add_custom_command(
    OUTPUT ${icon}
    ${drawings}
    COMMAND icotool --create --output ${icon} --bit-depth 32
            --raw 256.png 64.png 48.png 32.png 24.png 16.png
    DEPENDS ${drawing}
    WORKING_DIRECTORY ${folder}
    VERBATIM)
endfunction()
