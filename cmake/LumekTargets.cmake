# Flags for code that ships. Exceptions, RTTI and unwind tables are off, and every function
# and datum gets its own section so the linker can drop what is not called.
set(LUMEK_SHIP_COMPILE_OPTIONS
  -Os -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -ffunction-sections -fdata-sections -fno-threadsafe-statics)

# A static library of shipped code; test executables link the same library.
function(lumek_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE ${LUMEK_SHIP_COMPILE_OPTIONS})
endfunction()

# A shipped binary: GUI subsystem, runtime linked statically, stripped, in bin/.
# The library shims keep the prebuilt exception machinery out (see CrtShims.cpp).
function(lumek_ship_binary name)
  target_compile_options(${name} PRIVATE ${LUMEK_SHIP_COMPILE_OPTIONS})
  target_link_options(${name} PRIVATE -static -s -mwindows -Wl,--gc-sections)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${LUMEK_BIN_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${LUMEK_BIN_DIR}
    PREFIX "")
endfunction()

function(lumek_gui_executable name)
  add_executable(${name} WIN32 ${ARGN} $<TARGET_OBJECTS:lumek_crt_shims>)
  lumek_ship_binary(${name})
endfunction()
