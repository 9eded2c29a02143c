# cmake -DNM=nm -DOBJECTS=<ChildQuery.cpp's object> -P CheckQueryChild.cmake
#
# A query's child may run in the program's memory on the program's thread state: the code it
# runs may call nothing of the C library (errno, locks, allocation, thread storage) beyond a
# few memory functions, and may keep no data of its own. Fails on any other undefined symbol,
# on any data symbol the object defines, and on any weak definition: the linker may take
# another file's copy of it, built with other options, for the child's.
cmake_policy(SET CMP0057 NEW)
set(allowed memcpy memmove memset memcmp strlen)

foreach(object IN LISTS OBJECTS)
  foreach(kind IN ITEMS undefined defined)
    execute_process(COMMAND ${NM} --${kind}-only --format=posix ${object}
      OUTPUT_VARIABLE ${kind} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${NM} could not read ${object}")
    endif()
    string(REPLACE "\n" ";" ${kind} "${${kind}}")
  endforeach()
  set(faults "")
  foreach(line IN LISTS undefined)
    string(REGEX MATCH "^[^ ]+" symbol "${line}")
    if(symbol AND NOT symbol IN_LIST allowed)
      list(APPEND faults "calls ${symbol}")
    endif()
  endforeach()
  foreach(line IN LISTS defined)
    # posix format: name, type letter, value, size. Text of its own is t or T; the compiler's
    # own labels (.L) name its string constants; anything else is data or weak.
    if(line MATCHES "^([^ ]+) ([A-Za-z]) ")
      set(symbol "${CMAKE_MATCH_1}")
      set(type "${CMAKE_MATCH_2}")
      if(NOT type MATCHES "^[tT]$" AND NOT symbol MATCHES "^\\.L")
        list(APPEND faults "defines ${symbol} (${type})")
      endif()
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "${object}: a query's child must call only the kernel:\n  ${text}")
  endif()
endforeach()
