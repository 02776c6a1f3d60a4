# How every file of the project is compiled. The presets choose the optimisation and the sanitizers.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

find_program(CMAKE_CXX_COMPILER_LAUNCHER ccache)

set(NIMBRALE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
include_directories(${PROJECT_SOURCE_DIR} ${NIMBRALE_GENERATED_DIR})

set(warnings -Werror -Wall -Wextra -Wpedantic -Wimplicit-fallthrough -Woverloaded-virtual)
# Leaving members at their defaults is what designated initialisers are for.
list(APPEND warnings -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  # GCC 12 raises these two on sound uses of std::string and std::optional.
  list(APPEND warnings -Wno-restrict -Wno-maybe-uninitialized)
  # Asio adds fences that ThreadSanitizer does not model, on top of locks that it does.
  if(NIMBRALE_SANITIZERS MATCHES thread)
    list(APPEND warnings -Wno-tsan)
  endif()
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${warnings}>")

if(WIN32)
  enable_language(RC)
  add_compile_definitions(
    _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  # Without futexes, GCC 12's own semaphore loses wake-ups: a std::stop_callback that is destroyed
  # while it runs, as in any interruptible wait, would now and then block its thread for ever.
  add_compile_definitions(_GLIBCXX_USE_POSIX_SEMAPHORE=1)
  # Template-heavy files outgrow the 65,536 sections of an ordinary object file.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wa,-mbig-obj>)
endif()

set(NIMBRALE_SANITIZERS "" CACHE STRING "The value of -fsanitize, or nothing")
if(NIMBRALE_SANITIZERS)
  add_compile_options(
    -fsanitize=${NIMBRALE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${NIMBRALE_SANITIZERS})
endif()
