# The layers of src/, lowest first, and the layers each one builds on directly. A layer
# may use everything below the ones it names (the closure); nothing else. The build links
# and stages headers by this table, and the include check reads every #include against it.
set(VEXCORD_LAYERS platform app cd naming encode metadata rip convert playback writer cli)

set(VEXCORD_USES_platform "")
set(VEXCORD_USES_app platform)
set(VEXCORD_USES_cd app)
set(VEXCORD_USES_naming cd)
set(VEXCORD_USES_encode naming)
set(VEXCORD_USES_metadata encode)
set(VEXCORD_USES_rip metadata)
set(VEXCORD_USES_convert rip)
set(VEXCORD_USES_playback rip)
set(VEXCORD_USES_writer convert)
set(VEXCORD_USES_cli writer playback)

# Records and entry points that cross the boundary to the run-time libraries in libs/.
# Those libraries see these headers and platform/, nothing else of src/.
set(VEXCORD_ABI_HEADERS
    cd/cdda_api.h
    cd/cdda_layout.h
    cd/secread_api.h
    encode/acd_abi.h
    convert/decoder_abi.h)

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
# <layer>/ui (a subsystem's windows) adds the windows of the layers below; app/ui, the
# main window that holds every page, may use every layer and every window library.
function(vexcord_allowed_includes layer out)
  if(layer STREQUAL "app/ui")
    set(allowed "")
    foreach(l ${VEXCORD_LAYERS})
      list(APPEND allowed ${l} ${l}/ui)
    endforeach()
    set(${out} ${allowed} PARENT_SCOPE)
    return()
  endif()
  if(layer MATCHES "^(.*)/ui$")
    set(core ${CMAKE_MATCH_1})
    vexcord_layer_closure(${core} below)
    set(allowed ${layer} ${core} ${below})
    foreach(l ${below})
      if(NOT l STREQUAL "app")
        list(APPEND allowed ${l}/ui)
      endif()
    endforeach()
  else()
    vexcord_layer_closure(${layer} below)
    set(allowed ${layer} ${below})
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()
