# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of src/, lowest first, and the layers each one builds on directly. A layer
# may use everything below the ones it names (the closure); nothing else. The build links
# and stages headers by this table, and the include check reads every #include against it.
set(VEXCORD_LAYERS platform app cd naming encode decode metadata playback rip convert writer cli gui)

set(VEXCORD_USES_platform "")
set(VEXCORD_USES_app platform)
set(VEXCORD_USES_cd app)
set(VEXCORD_USES_naming cd)
set(VEXCORD_USES_encode naming)
set(VEXCORD_USES_decode encode)
set(VEXCORD_USES_metadata encode)
set(VEXCORD_USES_playback cd)
set(VEXCORD_USES_rip metadata playback)
set(VEXCORD_USES_convert decode metadata)
set(VEXCORD_USES_writer decode metadata)
set(VEXCORD_USES_cli rip convert writer)
set(VEXCORD_USES_gui rip convert writer)

# The programs' entry points: nothing builds on them.
set(VEXCORD_ENTRY_LAYERS cli gui)
# Layers made of windows through and through: they may use the windows of every layer
# they build on, as <layer>/ui does.
set(VEXCORD_WINDOW_LAYERS gui)

# Records and entry points that cross the boundary to the run-time libraries in libs/.
# Those libraries see these headers and platform/, nothing else of src/.
set(VEXCORD_ABI_HEADERS
    cd/cdda_api.h
    cd/cdda_layout.h
    cd/secread_api.h
    encode/acd_abi.h
    decode/decoder_abi.h)

# Every layer <layer> uses, directly or not, into <out>.
function(vexcord_layer_closure layer out)
  set(result "")
  set(pending ${VEXCORD_USES_${layer}})
  while(pending)
    list(POP_FRONT pending next)
    if(NOT next IN_LIST result)
      list(APPEND result ${next})
      list(APPEND pending ${VEXCORD_USES_${next}})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# What a file of <layer> may include, as include prefixes ("cd", "rip/ui"), into <out>.
# <layer>/ui (a subsystem's windows) and the window layers add the windows of the layers
# below; app/ui, the lowest window library, is among them.
function(vexcord_allowed_includes layer out)
  set(windows FALSE)
  if(layer MATCHES "^(.*)/ui$")
    set(core ${CMAKE_MATCH_1})
    set(windows TRUE)
    vexcord_layer_closure(${core} below)
    set(allowed ${layer} ${core} ${below})
  else()
    if(layer IN_LIST VEXCORD_WINDOW_LAYERS)
      set(windows TRUE)
    endif()
    vexcord_layer_closure(${layer} below)
    set(allowed ${layer} ${below})
  endif()
  if(windows)
    foreach(l ${below})
      list(APPEND allowed ${l}/ui)
    endforeach()
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()
