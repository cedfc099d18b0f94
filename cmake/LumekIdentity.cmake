# Who the product is and how an installation is laid out: the one definition that the
# resource scripts and, through common/core/Layout.h, the code of every binary take. The
# installer replaces an installed product whose FileVersion differs from its own, so both
# take their version text from here.
set(LUMEK_PRODUCT_NAME "Lumek")
set(LUMEK_COMPANY_NAME "${LUMEK_PRODUCT_NAME} Software")
# The installer's name, in its captions and messages.
set(LUMEK_SETUP_NAME "${LUMEK_PRODUCT_NAME} Setup")
set(LUMEK_VERSION_TEXT "1.00.1025")
set(LUMEK_VERSION_NUMBERS "1, 0, 0, 1025")
# The installer's numeric version trails its version text, as it always has.
set(LUMEK_SETUP_VERSION_NUMBERS "1, 0, 0, 1020")

# The installation: InstallDir = the program-files folder that Windows gives the installer +
# "\" + the folder + "\".
set(LUMEK_INSTALL_FOLDER "${LUMEK_PRODUCT_NAME}")
set(LUMEK_PRODUCT_FILE "${LUMEK_PRODUCT_NAME}.exe")
set(LUMEK_HOOK_FILE "StartHook.dll")
set(LUMEK_UNINSTALLER_FILE "KillMe.exe")
set(LUMEK_SETUP_FILE "${LUMEK_PRODUCT_NAME}Setup.exe")
set(LUMEK_RESOURCES_FOLDER "Resources")
set(LUMEK_IMAGE_FILE "Flag.png")

# The payload table: each carried file under its resource type; the name is the file name.
set(LUMEK_PRODUCT_PAYLOAD_TYPE "BUILD")
set(LUMEK_HOOK_PAYLOAD_TYPE "LIBRARY")
set(LUMEK_IMAGE_PAYLOAD_TYPE "RESOURCES")
set(LUMEK_UNINSTALLER_PAYLOAD_TYPE "BIN")
# The 64-bit product and hook library, which 64-bit Windows gets under the same file names.
set(LUMEK_PRODUCT64_PAYLOAD_TYPE "BUILD64")
set(LUMEK_HOOK64_PAYLOAD_TYPE "LIBRARY64")

# The product's windows, as other programs find them.
set(LUMEK_ORB_CLASS "LUMEK_WIN")
set(LUMEK_OWNER_CLASS "BUTTON")
set(LUMEK_OWNER_NAME "LUMEK40615392")
# The one running copy of the product in a user's session holds a mutex of this name in the
# session's namespace. It stays the same across versions: one orb, whichever copy runs.
set(LUMEK_INSTANCE_MUTEX "${LUMEK_COMPANY_NAME}.${LUMEK_PRODUCT_NAME}")

# Resource names are stored in capitals.
foreach(file PRODUCT HOOK UNINSTALLER IMAGE)
  string(TOUPPER "${LUMEK_${file}_FILE}" LUMEK_${file}_PAYLOAD_NAME)
endforeach()
get_filename_component(LUMEK_PRODUCT_BASE_NAME ${LUMEK_PRODUCT_FILE} NAME_WE)
get_filename_component(LUMEK_HOOK_BASE_NAME ${LUMEK_HOOK_FILE} NAME_WE)
get_filename_component(LUMEK_UNINSTALLER_BASE_NAME ${LUMEK_UNINSTALLER_FILE} NAME_WE)
get_filename_component(LUMEK_SETUP_BASE_NAME ${LUMEK_SETUP_FILE} NAME_WE)

# A version resource in the product's name for a target: its description, internal name,
# original file name and numeric version.
function(lumek_version_resource target description internal_name original_file numbers)
  set(LUMEK_RC_DESCRIPTION "${description}")
  set(LUMEK_RC_INTERNAL_NAME "${internal_name}")
  set(LUMEK_RC_ORIGINAL_FILE "${original_file}")
  set(LUMEK_RC_NUMBERS "${numbers}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}Version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
