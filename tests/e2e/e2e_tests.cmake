# bk_e2e_tests(PREFIX COMMAND...): a test PREFIX.<name> for each script tests/e2e/<name>.txt (and
# PREFIX.bench_<name> for each of the benchmark's bench/scripts/<name>.txt) that runs COMMAND (the game, or a launcher and the game) headless on it and must exit 0. A first
# line "# args: ..." adds flags (say --scene SceneGame) for scripts that start past the start-up.
# Each run starts from an empty data folder, PREFIX-data/<name>, and keeps its screenshots in
# PREFIX-shots/<name>, both in the current build folder.
function(bk_e2e_tests prefix)
  file(GLOB scripts CONFIGURE_DEPENDS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/*.txt")
  file(GLOB bench_scripts CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../bench/scripts/*.txt")
  foreach(script ${scripts} ${bench_scripts})
    get_filename_component(stem "${script}" NAME_WE)
    if(script IN_LIST bench_scripts)
      set(stem "bench_${stem}")
    endif()
    file(STRINGS "${script}" first_line LIMIT_COUNT 1)
    set(extra_args "")
    if(first_line MATCHES "^# args: (.*)$")
      separate_arguments(extra_args UNIX_COMMAND "${CMAKE_MATCH_1}")
    endif()
    add_test(NAME ${prefix}.${stem}
      COMMAND sh -c "rm -rf \"$1\" && dir=\"$1\" && shift && exec \"$@\" --data-dir \"$dir\""
        e2e "${CMAKE_CURRENT_BINARY_DIR}/${prefix}-data/${stem}" ${ARGN} --headless
        --script "${script}" --seed 1
        --screenshots "${CMAKE_CURRENT_BINARY_DIR}/${prefix}-shots/${stem}" ${extra_args})
  endforeach()
endfunction()
