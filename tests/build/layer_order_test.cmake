# Checks that the source tree keeps the layer order the README's layout table draws: a product file includes only
# files of its own folder and of folders listed before it, and a library links only libraries of its own folder
# and of folders listed before it. The engine's files include, and its libraries link, nothing beyond the
# engine-alone layers (and the thread library).
#
# cmake -DSOURCE_DIR=<project root> -DLINKS_FILE=<library_links.txt> "-DENGINE_LAYERS=KIT;..." -P layer_order_test.cmake
#
# LINKS_FILE is written at configure time (tests/build/CMakeLists.txt): "lib <target> <folder>" for each library
# of the project and "link <target> <item>" for each item it links directly.
cmake_minimum_required(VERSION 3.25)

# Includes that cross the order today, each a debt with its own change under way; an entry that no longer matches
# fails too, so that the list only shrinks.
set(KNOWN_BACKWARD_INCLUDES
  # The controller still reaches the concrete editor beside its view interface.
  "instrument/Ardelon4.cpp -> instrument/editor/Ardelon4Editor.h"
  "instrument/Ardelon4EditorGlue.cpp -> instrument/editor/Ardelon4Editor.h"
  "instrument/Ardelon4EditorGlue.cpp -> instrument/editor/KnobSetPane.h"
  "instrument/Ardelon4EditorGlue.cpp -> instrument/editor/SliderSetPane.h"
  "instrument/Ardelon4Slots.cpp -> instrument/editor/Ardelon4Editor.h"
  "instrument/Ardelon4SpaceKey.cpp -> instrument/editor/Ardelon4Editor.h"
  # The toolkit's font lookup sits in its platform folder.
  "IGraphics/IFont.h -> IGraphics/Platforms/IGraphicsFonts.h"
  "IGraphics/Drawing/NanoVGFonts.cpp -> IGraphics/Platforms/IGraphicsFonts.h"
)
# What the engine's libraries may link besides one another.
set(ENGINE_EXTERNAL_LINKS Threads::Threads)

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# The ordered folders: the first column of the README's layout table, lowest first.
file(STRINGS "${SOURCE_DIR}/README.md" rows REGEX "^## |^\\| `")
set(FOLDERS "")
set(inLayout FALSE)
foreach(row IN LISTS rows)
  if(row MATCHES "^## ")
    set(inLayout FALSE)
    if(row STREQUAL "## Layout")
      set(inLayout TRUE)
    endif()
  elseif(inLayout AND row MATCHES "^\\| `([^`]+)/` \\|")
    list(APPEND FOLDERS "${CMAKE_MATCH_1}")
  endif()
endforeach()
foreach(needed KIT instrument/dsp instrument)
  if(NOT needed IN_LIST FOLDERS)
    message(FATAL_ERROR "layer_order_test: the README's layout table (## Layout) lists no ${needed}/: found ${FOLDERS}")
  endif()
endforeach()
list(LENGTH FOLDERS folderCount)
math(EXPR lastFolder "${folderCount} - 1")

# Sets out_index to the position of the listed folder that holds path (relative to the root; the longest listed
# prefix wins), or -1.
function(owner_index path out_index)
  set(best -1)
  set(bestLength 0)
  foreach(i RANGE ${lastFolder})
    list(GET FOLDERS ${i} folder)
    string(FIND "${path}" "${folder}/" at)
    string(LENGTH "${folder}" length)
    if(at EQUAL 0 AND length GREATER bestLength)
      set(best ${i})
      set(bestLength ${length})
    endif()
  endforeach()
  set(${out_index} ${best} PARENT_SCOPE)
endfunction()

# Includes.
set(patterns "")
foreach(folder IN LISTS FOLDERS)
  foreach(extension h hpp c cpp inl)
    list(APPEND patterns "${SOURCE_DIR}/${folder}/*.${extension}")
  endforeach()
endforeach()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" ${patterns})
list(REMOVE_DUPLICATES files)
list(LENGTH files fileCount)
if(fileCount LESS 100)
  message(FATAL_ERROR "layer_order_test: only ${fileCount} product files found under ${SOURCE_DIR}")
endif()
set(engineIndexes "")
foreach(folder IN LISTS ENGINE_LAYERS)
  list(FIND FOLDERS "${folder}" index)
  if(index EQUAL -1)
    message(FATAL_ERROR "layer_order_test: the engine layer ${folder}/ is not in the README's layout table")
  endif()
  list(APPEND engineIndexes ${index})
endforeach()
set(usedExceptions "")
foreach(file IN LISTS files)
  owner_index("${file}" own)
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    # As the compiler finds it: beside the including file first, then from the root.
    if(EXISTS "${SOURCE_DIR}/${dir}/${included}")
      cmake_path(SET target NORMALIZE "${dir}/${included}")
    elseif(EXISTS "${SOURCE_DIR}/${included}")
      cmake_path(SET target NORMALIZE "${included}")
    else()
      continue() # generated or outside the tree
    endif()
    owner_index("${target}" theirs)
    set(arrow "${file} -> ${target}")
    if(arrow IN_LIST KNOWN_BACKWARD_INCLUDES)
      list(APPEND usedExceptions "${arrow}")
    elseif(theirs EQUAL -1)
      fail("${arrow}: a product file includes a file outside the README's folders")
    elseif(own IN_LIST engineIndexes AND NOT theirs IN_LIST engineIndexes)
      list(GET FOLDERS ${theirs} theirFolder)
      fail("${arrow}: the engine includes ${theirFolder}/, which is not one of its layers (${ENGINE_LAYERS})")
    elseif(theirs GREATER own)
      list(GET FOLDERS ${own} ownFolder)
      list(GET FOLDERS ${theirs} theirFolder)
      fail("${arrow}: ${ownFolder}/ includes ${theirFolder}/, which the README lists after it")
    endif()
  endforeach()
endforeach()
foreach(arrow IN LISTS KNOWN_BACKWARD_INCLUDES)
  if(NOT arrow IN_LIST usedExceptions)
    fail("${arrow}: listed as a known backward include but no longer found; take it off the list")
  endif()
endforeach()

# Library links.
file(STRINGS "${LINKS_FILE}" records)
set(libraries "")
foreach(record IN LISTS records)
  if(record MATCHES "^lib ([^ ]+) (.+)$")
    list(APPEND libraries "${CMAKE_MATCH_1}")
    set("folderOf_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    set("linksOf_${CMAKE_MATCH_1}" "")
  endif()
endforeach()
list(LENGTH libraries libraryCount)
if(libraryCount LESS 10)
  message(FATAL_ERROR "layer_order_test: only ${libraryCount} libraries in ${LINKS_FILE}")
endif()
foreach(record IN LISTS records)
  if(record MATCHES "^link ([^ ]+) (.+)$")
    list(APPEND "linksOf_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(library IN LISTS libraries)
  owner_index("${folderOf_${library}}/" own)
  if(own EQUAL -1)
    continue() # a test's or benchmark's helper library
  endif()
  foreach(item IN LISTS "linksOf_${library}")
    if(NOT item IN_LIST libraries)
      continue()
    endif()
    owner_index("${folderOf_${item}}/" theirs)
    if(theirs GREATER own)
      fail("${library} (${folderOf_${library}}/) links ${item} (${folderOf_${item}}/), which the README lists after it")
    endif()
  endforeach()
endforeach()

# The engine's libraries, followed through everything they link.
set(engineLibraries "")
foreach(library IN LISTS libraries)
  set(folder "${folderOf_${library}}")
  if(folder IN_LIST ENGINE_LAYERS)
    list(APPEND engineLibraries "${library}")
  endif()
endforeach()
if(NOT "instrument_dsp" IN_LIST engineLibraries OR NOT "instrument_space" IN_LIST engineLibraries)
  message(FATAL_ERROR "layer_order_test: the engine's libraries are not among ${libraries}")
endif()
foreach(library IN LISTS engineLibraries)
  set(reached "${library}")
  set(queue "${library}")
  while(queue)
    list(POP_FRONT queue current)
    foreach(item IN LISTS "linksOf_${current}")
      if(item IN_LIST reached)
        continue()
      endif()
      list(APPEND reached "${item}")
      if(item IN_LIST engineLibraries)
        list(APPEND queue "${item}")
      elseif(NOT item IN_LIST ENGINE_EXTERNAL_LINKS)
        fail("${library} links ${item} (through ${current}): the engine links only ${ENGINE_LAYERS} and ${ENGINE_EXTERNAL_LINKS}")
      endif()
    endforeach()
  endwhile()
endforeach()

if(failures)
  message(FATAL_ERROR "layer_order_test: the layer order is broken:\n${failures}")
endif()
message(STATUS "layer_order_test: ${fileCount} files of ${folderCount} folders and ${libraryCount} libraries keep the order")
