# Makes the files of src/embedded.h, and gives the library app_assets that holds them.

find_program(BROTLI brotli REQUIRED)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(assets ${CMAKE_CURRENT_BINARY_DIR}/assets)
add_library(app_assets STATIC EXCLUDE_FROM_ALL)

# The function gives the named files of the folder assets/FUNCTION.
function(embed function)
  list(TRANSFORM ARGN PREPEND ${assets}/${function}/ OUTPUT_VARIABLE files)
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/embed.cmake)
  add_custom_command(OUTPUT ${assets}/${function}.cpp
    COMMAND ${CMAKE_COMMAND} -D FUNCTION=${function} -D FOLDER=${assets}/${function}
            -D "NAMES=${ARGN}" -D OUTPUT=${assets}/${function}.cpp -P ${script}
    DEPENDS ${files} ${script} VERBATIM)
  target_sources(app_assets PRIVATE ${assets}/${function}.cpp)
endfunction()

set(ui ${PROJECT_SOURCE_DIR}/ui)
file(GLOB_RECURSE page_names CONFIGURE_DEPENDS RELATIVE ${ui} ${ui}/*)
foreach(name IN LISTS page_names)
  add_custom_command(OUTPUT ${assets}/page_files/${name}
    COMMAND ${BROTLI} --force --no-copy-stat --output=${assets}/page_files/${name} ${ui}/${name}
    DEPENDS ${ui}/${name} VERBATIM)
endforeach()
embed(page_files ${page_names})

set(drawing ${CMAKE_CURRENT_SOURCE_DIR}/icons/tray.svg)
set(image_names ok.png sync.png warn.png default.png)
set(disc_colours 0b5cff 3b82f6 d97706 5b6577)
foreach(name colour IN ZIP_LISTS image_names disc_colours)
  file(CONFIGURE OUTPUT ${assets}/${name}.css CONTENT "circle { fill: #${colour}; }\n")
  add_custom_command(OUTPUT ${assets}/tray_images/${name}
    COMMAND ${RSVG_CONVERT} --width=64 --height=64 --stylesheet=${assets}/${name}.css
            --output=${assets}/tray_images/${name} ${drawing}
    DEPENDS ${drawing} ${assets}/${name}.css VERBATIM)
endforeach()
embed(tray_images ${image_names})
