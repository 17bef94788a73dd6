# Fails, naming them, when any of the libraries USERS links the window layer.
if(USERS)
  message(FATAL_ERROR "These libraries link the window layer (wemu), which only the standalone host may: ${USERS}")
endif()
message(STATUS "No toolkit library and not the instrument link the window layer")
