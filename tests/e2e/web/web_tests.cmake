# bk_web_e2e_tests(PREFIX COMMAND...): the web-content scripts of this folder, each run by
# COMMAND (the game, or a launcher and the game) headless against the local HTTPS test server,
# which tools/with_web_server.py starts and whose address and authority it puts in place of
# {base}, {untrusted} and {ca}. Tests PREFIX_web.<name>; data in PREFIX-data/web-<name>.
function(bk_web_e2e_tests prefix)
  set(game ${ARGN})
  set(runner "${CMAKE_SOURCE_DIR}/tools/with_web_server.py")
  set(scripts "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")
  macro(bk_web_case name script)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${prefix}-data/web-${name}")
    add_test(NAME ${prefix}_web.${name}
      COMMAND python3 "${runner}" -- sh -c "rm -rf \"$1\" && shift && exec \"$@\"" e2e
        "${dir}" ${game} --headless --data-dir "${dir}" --seed 1 --script "${scripts}/${script}"
        --screenshots "${CMAKE_CURRENT_BINARY_DIR}/${prefix}-shots/web-${name}"
        --ca-bundle {ca} ${ARGN})
  endmacro()
  bk_web_case(title title_web.txt --ads=off --server {base} --video-host {base})
  bk_web_case(content web_content.txt --scene TestYoutubeWindow --server {base} --video-host {base})
  bk_web_case(keyboard web_keyboard.txt --scene TestYoutubeWindow --server {base}
    --video-host {base})
  foreach(mode 404 500 stall truncate garbage huge)
    bk_web_case(fault_${mode} web_fault.txt --scene TestYoutubeWindow
      --server {base}/fail/${mode} --video-host {base}/fail/${mode})
  endforeach()
  bk_web_case(fault_untrusted web_fault.txt --scene TestYoutubeWindow
    --server {untrusted} --video-host {untrusted})
  bk_web_case(frames web_frames.txt --scene TestYoutubeWindow --server {base} --video-host {base})
endfunction()
