# Makes one package of the build into an empty directory: cmake -DCPACK=... -DCONFIG=...
# -DGENERATOR=DEB|RPM -DDIRECTORY=... -P MakePackage.cmake
file(REMOVE_RECURSE ${DIRECTORY})
file(MAKE_DIRECTORY ${DIRECTORY})
execute_process(COMMAND ${CPACK} -G ${GENERATOR} --config ${CONFIG} -B ${DIRECTORY} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack -G ${GENERATOR} failed")
endif()
