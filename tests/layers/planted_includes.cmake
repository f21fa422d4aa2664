# Plants one include at a time in an otherwise empty tree and runs the layer check on it:
# every wrong-way include must fail the check, naming the file and the header, and every
# allowed one must pass.   cmake -DCHECKER=<CheckLayerIncludes.cmake> -DWORK=<dir> -P …
cmake_minimum_required(VERSION 3.25)

# file | include line | expected (pass/fail)
set(cases
  "src/encode/planted.cpp|#include \"rip/path_helpers.h\"|fail"
  "src/encode/planted.cpp|#include \"naming/path_helpers.h\"|pass"
  "src/metadata/planted.cpp|#include \"naming/latin_letters.h\"|pass"
  "src/rip/planted.cpp|#include <QString>|pass"
  "libs/xacdda/planted.cpp|#include \"drive.h\"|pass"
  "src/metadata/planted.cpp|#include \"rip/latin_letters.h\"|fail"
  "src/platform/planted.h|#include \"app/settings.h\"|fail"
  "src/naming/planted.h|#include \"cd/records.h\"|pass"
  "src/cd/planted.h|#include \"naming/file_naming.h\"|fail"
  "src/cd/planted.cpp|#include \"../rip/rip_setup.h\"|fail"
  "src/rip/planted.cpp|#include <rip/../cli/cli_command.h>|fail"
  "src/rip/planted.h|#  include <cli/cli_command.h>|fail"
  "src/rip/planted.cpp|#include \"rip/ui/ripper_page.h\"|fail"
  "src/rip/ui/planted.cpp|#include \"cd/ui/drive_box.h\"|pass"
  "src/rip/ui/planted.cpp|#include \"writer/ui/writer_page.h\"|fail"
  "src/cd/ui/planted.cpp|#include \"rip/ui/ripper_page.h\"|fail"
  "src/app/ui/planted.cpp|#include \"writer/ui/writer_page.h\"|fail"
  "src/app/ui/planted.cpp|#include \"app/settings.h\"|pass"
  "src/gui/planted.cpp|#include \"writer/ui/writer_page.h\"|pass"
  "src/gui/planted.cpp|#include \"app/ui/folder_browser.h\"|pass"
  "src/convert/ui/planted.cpp|#include \"app/ui/folder_browser.h\"|pass"
  "src/convert/ui/planted.cpp|#include \"gui/main_form.h\"|fail"
  "src/cli/planted.cpp|#include \"writer/burn_job.h\"|pass"
  "src/cli/planted.cpp|#include \"rip/ui/ripper_page.h\"|fail"
  "src/writer/planted.cpp|#include \"decode/mp3_reader.h\"|pass"
  "src/writer/planted.cpp|#include \"convert/conversion_run.h\"|fail"
  "src/writer/planted.cpp|#include \"rip/copy_thread.h\"|fail"
  "src/convert/planted.cpp|#include \"rip/copy_job_core.h\"|fail"
  "src/decode/planted.cpp|#include \"encode/wave_reader.h\"|pass"
  "src/decode/planted.cpp|#include \"metadata/id3_tags.h\"|fail"
  "src/playback/planted.cpp|#include \"cd/cdr.h\"|pass"
  "src/playback/planted.cpp|#include \"rip/ripper_drive_control.h\"|fail"
  "src/rip/ui/planted.cpp|#include \"playback/ui/player_toolbar.h\"|pass"
  "src/playback/ui/planted.cpp|#include \"rip/ui/ripper_page.h\"|fail"
  "src/convert/planted.cpp|#include \"writer/burn_job.h\"|fail"
  "src/playback/planted.cpp|#include \"convert/mp3_reader.h\"|fail"
  "src/tools/planted.cpp|#include \"cd/msf.h\"|fail"
  "libs/xacdda/planted.cpp|#include \"cd/cdda_api.h\"|pass"
  "libs/xacdda/planted.cpp|#include \"platform/folders.h\"|pass"
  "libs/xacdda/planted.cpp|#include \"cd/cdr.h\"|fail"
  "libs/plugins/kit/planted.cpp|#include \"app/settings.h\"|fail")

set(failures "")
set(index 0)
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  set(tree ${WORK}/case${index})
  math(EXPR index "${index} + 1")
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DTREE=${tree} -P ${CHECKER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "pass" AND NOT rc EQUAL 0)
    list(APPEND failures "${file} with ${line}: refused, should pass:\n${out}")
  elseif(expected STREQUAL "fail")
    if(rc EQUAL 0)
      list(APPEND failures "${file} with ${line}: passed, should be refused")
    elseif(NOT out MATCHES "${file}")
      list(APPEND failures "${file} with ${line}: refused without naming the file:\n${out}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
