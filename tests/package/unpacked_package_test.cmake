# The package unpacked with dpkg-deb into a scratch folder: its qorv-host tells its version
# and runs the demo on the plug-ins and programs of the package, not on those of the build.
# Called with -DPACKAGE=<.deb> -DWORK=<scratch folder> -DVERSION=<version> -DFLOCK=<flock>.
include(${CMAKE_CURRENT_LIST_DIR}/../run_checked.cmake)

run_checked(dpkg-deb -f ${PACKAGE} Depends)
if(NOT out MATCHES "libc6" OR NOT out MATCHES "libarchive-tools")
  message(FATAL_ERROR "the package depends on neither what it links nor the tools: ${out}")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/root)
run_checked(dpkg-deb -x ${PACKAGE} ${WORK}/root)
set(host ${WORK}/root/usr/bin/qorv-host)
if(NOT EXISTS ${WORK}/root/usr/share/man/man1/qorv-host.1.gz)
  message(FATAL_ERROR "the package holds no man page qorv-host(1)")
endif()

run_checked(${host} --version)
if(NOT out STREQUAL "qorv-host ${VERSION}\n")
  message(FATAL_ERROR "the unpacked qorv-host --version printed:\n${out}")
endif()

# The demo serves media commands on 12679: the port is held as tests/platform/port_lock.h
# holds it, across every test program and build tree on this machine. Its temporary
# installations go into the scratch folder and stay there to be compared.
set(temp /tmp)
foreach(variable IN ITEMS TMPDIR TMP TEMP TEMPDIR)
  if(DEFINED ENV{${variable}})
    set(temp $ENV{${variable}})
    break()
  endif()
endforeach()
file(MAKE_DIRECTORY ${WORK}/tmp)
run_checked(${FLOCK} ${temp}/qorv-port-12679.lock
            ${CMAKE_COMMAND} -E env TMPDIR=${WORK}/tmp ${host} demo --keep)
if(NOT out MATCHES "media server received, one command a line\nload  3\\|\nplay\\|")
  message(FATAL_ERROR "the unpacked qorv-host's demo printed:\n${out}")
endif()
string(REGEX MATCH "The example installation stays in ([^;]*);" kept "${out}")
file(SHA256 "${CMAKE_MATCH_1}/drive_c/Program Files/Quorvane/Plugins/Carrovan.dll" demo_plugin)
file(GLOB_RECURSE packaged_plugin LIST_DIRECTORIES false ${WORK}/root/*/Carrovan.dll)
file(SHA256 ${packaged_plugin} packaged_plugin)
if(NOT demo_plugin STREQUAL packaged_plugin)
  message(FATAL_ERROR "the demo's Carrovan.dll is not the one in the package")
endif()
file(REMOVE_RECURSE ${WORK})
