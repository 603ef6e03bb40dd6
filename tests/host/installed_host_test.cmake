# qorv-host installed by cmake --install into a fresh folder lays out a prefix from what was
# installed with it and runs a script with the archiver there.
# Called with -DBUILD_DIR=<build tree> -DWORK=<scratch folder>.
include(${CMAKE_CURRENT_LIST_DIR}/../run_checked.cmake)

file(REMOVE_RECURSE ${WORK})
run_checked(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/install)
set(host ${WORK}/install/bin/qorv-host)

run_checked(${host} init-prefix ${WORK}/prefix)
set(plugins ${WORK}/prefix/drive_c/Program\ Files/Quorvane/Plugins)
file(SHA256 ${plugins}/Carrovan.dll installed_plugin)
file(GLOB_RECURSE program_folder LIST_DIRECTORIES false ${WORK}/install/*/Carrovan.dll)
file(SHA256 ${program_folder} shipped_plugin)
if(NOT installed_plugin STREQUAL shipped_plugin)
  message(FATAL_ERROR "the prefix's Carrovan.dll is not the one installed with qorv-host")
endif()

file(WRITE ${WORK}/script "load Carrovan\nenable Carrovan\n")
run_checked(${host} --prefix ${WORK}/prefix run ${WORK}/script)
if(NOT out STREQUAL "True\n")
  message(FATAL_ERROR "the installed host's script printed:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
