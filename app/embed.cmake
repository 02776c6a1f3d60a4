# Writes a source file that defines one function of src/embedded.h:
#
#   cmake -D FUNCTION=name -D FOLDER=folder -D "NAMES=a;b/c" -D OUTPUT=file.cpp -P embed.cmake

foreach(name IN LISTS NAMES)
  file(READ ${FOLDER}/${name} digits HEX)
  string(REGEX REPLACE ".." "\\\\x\\0" escaped ${digits})
  string(APPEND entries "      {\"/${name}\", \"${escaped}\"sv},\n")
endforeach()

file(WRITE ${OUTPUT} "#include \"app/src/embedded.h\"

nimbrale::embedded::Files nimbrale::embedded::${FUNCTION}() {
  using namespace std::string_view_literals;
  return {
${entries}  };
}
")
