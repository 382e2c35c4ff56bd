# The layers of the library, one shared library each, and what each links.
#
# Which layer a folder sits on:
#   platform/app            application libraries      (also the header-only generated/ templates)
#   platform/kernel         kernel layer
#   platform/tetkit         mesher kits
#   platform/<other>        a platform layer of its own, above the mesher kits
#   module/<prefix>         the Layer column of module/README.md (module/<prefix>/ftr with it)
# A module folder without a line in module/README.md goes on the top layer (the dependency test
# fails until it has one).
#
# What a layer links comes from dependency_rules.txt: the layers of the folders its folders may
# include, so the include rules and the link lines cannot drift apart. A rule that reaches a
# higher layer is not linked (it would make a cycle); configuring warns and the dependency test
# fails on it. Each layer library is linked with --no-undefined, so a call into a layer it does
# not link fails at link time (except in CAE_LAYERS_CALLING_THE_PROGRAM).
#
# The top layer's library is `libcae` itself, linking every layer below: the one library a host
# links. The library's start (CAE_Module_initialize, foundation) starts the modules of the layers
# the program loads, so a test linking a few layers starts only theirs.

# Layer ids from the bottom, and the names module/README.md's Layer column gives them.
set(CAE_LAYER_IDS app kernel tetkit PLATFORM foundation wrappers model meshes meshers features sketches display)
set(CAE_LAYER_NAME_foundation "foundation")
set(CAE_LAYER_NAME_wrappers "kernel wrappers")
set(CAE_LAYER_NAME_model "geometric model")
set(CAE_LAYER_NAME_meshes "meshes")
set(CAE_LAYER_NAME_meshers "meshers")
set(CAE_LAYER_NAME_features "features")
set(CAE_LAYER_NAME_sketches "sketches")
set(CAE_LAYER_NAME_display "display and scripting")

# Layers that call functions the loading program defines, so they link with undefined symbols:
# the mesher kits call the program's memory, progress and interrupt hooks (ghs_, defined by the
# meshers layer), as the kits they stand in for do.
set(CAE_LAYERS_CALLING_THE_PROGRAM tetkit)

# The open engines a folder calls, beyond its include rules.
set(CAE_ENGINES_platform/app SQLite::SQLite3 Threads::Threads)
set(CAE_ENGINES_platform/kernel cae_occt)
set(CAE_ENGINES_platform/tetkit cae_tetgen)
set(CAE_ENGINES_module/ips cae_lpsolve)

# The layers, in order: the fixed ones with the extra platform folders in place of PLATFORM.
function(cae_layer_order out)
  file(GLOB dirs LIST_DIRECTORIES true ${CAE_ROOT}/platform/*)
  set(extra "")
  foreach(dir ${dirs})
    get_filename_component(name ${dir} NAME)
    if(IS_DIRECTORY ${dir} AND NOT name MATCHES "^(app|kernel|tetkit)$")
      list(APPEND extra ${name})
    endif()
  endforeach()
  set(order "")
  foreach(id ${CAE_LAYER_IDS})
    if(id STREQUAL "PLATFORM")
      list(APPEND order ${extra})
    else()
      list(APPEND order ${id})
    endif()
  endforeach()
  set(${out} ${order} PARENT_SCOPE)
endfunction()

# The folder a path of the tree belongs to for layering: module/<prefix>, platform/<name> or
# generated.
function(cae_top_folder path out)
  string(REGEX REPLACE "/\\*$" "" path "${path}")
  if(path MATCHES "^(module|platform)/([^/]+)")
    set(${out} "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}" PARENT_SCOPE)
  elseif(path MATCHES "^generated")
    set(${out} generated PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Reads module/README.md's table: CAE_LAYER_OF_module/<prefix> for every line.
function(cae_read_module_layers)
  file(STRINGS ${CAE_ROOT}/module/README.md rows REGEX "^\\| `[A-Za-z0-9_]+` \\|")
  foreach(row ${rows})
    string(REGEX MATCH "^\\| `([A-Za-z0-9_]+)` \\|" _ "${row}")
    set(prefix ${CMAKE_MATCH_1})
    string(REGEX MATCH "\\|([^|]*)\\|[ \t]*$" _ "${row}")
    string(STRIP "${CMAKE_MATCH_1}" layer)
    # "foundation (its face services ...)": the name is what comes before a remark.
    string(REGEX REPLACE "[ \t]*\\(.*$" "" layer "${layer}")
    set(found "")
    foreach(id ${CAE_LAYER_IDS})
      if(DEFINED CAE_LAYER_NAME_${id} AND layer STREQUAL CAE_LAYER_NAME_${id})
        set(found ${id})
      endif()
    endforeach()
    if(NOT found)
      message(WARNING "module/README.md: module ${prefix} names the layer '${layer}', which is not one of "
                      "the layers; it goes on the top layer")
      set(found display)
    endif()
    set_property(GLOBAL PROPERTY CAE_LAYER_OF_module/${prefix} ${found})
  endforeach()
endfunction()

function(cae_layer_of folder out)
  if(folder STREQUAL "platform/app" OR folder STREQUAL "generated")
    set(layer app)
  elseif(folder MATCHES "^platform/(.+)$")
    set(layer ${CMAKE_MATCH_1})
  else()
    get_property(layer GLOBAL PROPERTY CAE_LAYER_OF_${folder})
    if(NOT layer)
      set(layer display)
    endif()
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

function(cae_layer_index layer out)
  get_property(order GLOBAL PROPERTY CAE_LAYER_ORDER)
  list(FIND order ${layer} i)
  set(${out} ${i} PARENT_SCOPE)
endfunction()

# Reads dependency_rules.txt: CAE_RULE_TARGETS_<folder> lists the folders each folder's rules
# let it include (subfolder rules count for their folder; `private` lines say nothing about
# linking).
function(cae_read_rules)
  file(STRINGS ${CAE_ROOT}/dependency_rules.txt lines)
  set(current "")
  set(folders "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    if(line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(line MATCHES "^[ \t]+(.*)$")
      set(entries "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^private ")
      set(current "")
      continue()
    elseif(line MATCHES "^([^ \t:]+):(.*)$")
      cae_top_folder("${CMAKE_MATCH_1}" current)
      set(entries "${CMAKE_MATCH_2}")
      list(APPEND folders ${current})
    else()
      continue()
    endif()
    if(NOT current)
      continue()
    endif()
    separate_arguments(entries UNIX_COMMAND "${entries}")
    foreach(entry ${entries})
      cae_top_folder("${entry}" target)
      if(target AND NOT target STREQUAL current)
        set_property(GLOBAL APPEND PROPERTY CAE_RULE_TARGETS_${current} ${target})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL PROPERTY CAE_RULE_FOLDERS ${folders})
endfunction()

# The layers a layer links: those of the folders its folders' rules name, below it.
function(cae_layer_links layer out)
  cae_layer_index(${layer} own)
  get_property(folders GLOBAL PROPERTY CAE_RULE_FOLDERS)
  set(links "")
  foreach(folder ${folders})
    cae_layer_of(${folder} l)
    if(NOT l STREQUAL layer)
      continue()
    endif()
    get_property(targets GLOBAL PROPERTY CAE_RULE_TARGETS_${folder})
    foreach(target ${targets})
      cae_layer_of(${target} tl)
      cae_layer_index(${tl} ti)
      if(ti GREATER own)
        message(WARNING "dependency_rules.txt: ${folder} (layer ${layer}) may include ${target}, which sits on "
                        "the higher layer ${tl}; the link line leaves it out and the dependency test fails")
      elseif(NOT tl STREQUAL layer)
        list(APPEND links ${tl})
      endif()
    endforeach()
  endforeach()
  if(links)
    list(REMOVE_DUPLICATES links)
  endif()
  set(${out} ${links} PARENT_SCOPE)
endfunction()
