# Copies a phone font cut elsewhere into the build, failing with one clear line when it is not
# there (a silent empty copy would leave every label of the app blank).
if(NOT EXISTS "${FROM}")
  message(FATAL_ERROR "phone font: BV_CJK_FONT names ${FROM}, which does not exist")
endif()
file(SIZE "${FROM}" size)
if(size LESS 100000)
  message(FATAL_ERROR "phone font: ${FROM} is only ${size} bytes, not a CJK font")
endif()
configure_file("${FROM}" "${TO}" COPYONLY)
