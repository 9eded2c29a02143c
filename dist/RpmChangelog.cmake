# The RPM changelog made from the Debian one, so that the history is written once: each entry's
# trailer gives the date and who made it, its header the version; the items keep their words,
# "  * " becoming "- ".
function(kestra_rpm_changelog source output release)
  file(STRINGS ${source} lines)
  set(text "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
      set(version ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  \\* (.*)$")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)$")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+)  ([A-Za-z]+), ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
      string(APPEND text "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} "
                         "${CMAKE_MATCH_1} - ${version}-${release}\n${items}\n")
      set(items "")
    endif()
  endforeach()
  file(WRITE ${output} "${text}")
endfunction()
