# The version a build carries: the project's version, and on a commit that is not the release
# itself (no tag v<version> at HEAD) the suffix +git<date>.<time>.<hash>, from the commit's time in
# UTC, so that a package rebuilt at a later commit sorts after the earlier one and upgrades it.
# A source tree without git history (an unpacked tarball) is taken to be the release.
#
# Included: raceexport_version(SOURCE_DIR BASE_VERSION OUT_VARIABLE).
# As a script: cmake -DSOURCE_DIR=... -DBASE_VERSION=... -P version.cmake prints the version.
cmake_policy(VERSION 3.25)

function(raceexport_version source_dir base out)
  set(version ${base})
  find_program(RACEEXPORT_GIT git)
  if(RACEEXPORT_GIT)
    execute_process(COMMAND ${RACEEXPORT_GIT} -C ${source_dir} tag --points-at HEAD
                    OUTPUT_VARIABLE tags RESULT_VARIABLE tags_failed ERROR_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                            ${RACEEXPORT_GIT} -C ${source_dir} log -1
                            --date=format-local:%Y%m%d.%H%M%S --format=%cd.%h
                    OUTPUT_VARIABLE stamp RESULT_VARIABLE stamp_failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT tags_failed AND NOT stamp_failed AND stamp)
      string(REPLACE "\n" ";" tags "${tags}")
      if(NOT "v${base}" IN_LIST tags)
        set(version "${base}+git${stamp}")
      endif()
    endif()
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

# The files whose change means another commit at HEAD, for a build to configure itself again.
function(raceexport_version_inputs source_dir out)
  set(inputs)
  if(RACEEXPORT_GIT)
    foreach(path logs/HEAD HEAD)
      execute_process(COMMAND ${RACEEXPORT_GIT} -C ${source_dir} rev-parse --path-format=absolute
                              --git-path ${path}
                      OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(file AND EXISTS ${file})
        list(APPEND inputs ${file})
      endif()
    endforeach()
  endif()
  set(${out} ${inputs} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  raceexport_version(${SOURCE_DIR} ${BASE_VERSION} version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
endif()
