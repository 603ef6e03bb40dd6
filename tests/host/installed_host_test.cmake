# qorv-host installed by cmake --install into a fresh folder lays out a prefix from what was
# installed with it and runs a script with the archiver there.
# Called with -DBUILD_DIR=<build tree> -DWORK=<scratch folder>.
function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nexit status ${status}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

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
