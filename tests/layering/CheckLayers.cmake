# Dependencies between the folders of src/ point down only:
#   platform  <- document <- playback, transform, effects, reduction, optimizer, video <- editor <- app
# A subsystem's ui/ folder may add Qt Widgets and the command context; below
# the editor nothing else includes editor/, and only ui/ folders, the editor
# and the app use Qt Widgets. One window crosses subsystems: effects/ui may
# include playback/ and playback/ui/ (the wizard holds the player control).
# Run as: cmake -DSRC=<source>/src -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.22)
get_filename_component(SRC "${SRC}" ABSOLUTE)
set(subsystems playback transform effects reduction optimizer video)
set(widget_headers "Widget|Dialog|MainWindow|Application|Menu|MenuBar|ToolBar|ToolButton|Label|PushButton|MessageBox|FileDialog|ColorDialog|InputDialog|ComboBox|CheckBox|RadioButton|GroupBox|ScrollBar|Splitter|StatusBar|BoxLayout|HBoxLayout|VBoxLayout|GridLayout|FormLayout|SpinBox|LineEdit|TextEdit|ListWidget|Slider|ProgressBar|Frame|AbstractButton|Style")

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(violations "")
foreach(source ${sources})
  string(REGEX MATCH "^[^/]+" layer "${source}")
  set(in_ui FALSE)
  if(source MATCHES "^[^/]+/ui/")
    set(in_ui TRUE)
  endif()
  if(layer STREQUAL "platform")
    set(allowed platform)
  elseif(layer STREQUAL "document")
    set(allowed platform document)
  elseif(layer IN_LIST subsystems)
    set(allowed platform document ${layer})
    # The effect wizard shows its frames in the player control.
    if(source MATCHES "^effects/ui/")
      list(APPEND allowed playback)
    endif()
  elseif(layer STREQUAL "editor")
    set(allowed platform document editor ${subsystems})
  else()
    continue() # the app may use everything
  endif()
  file(STRINGS ${SRC}/${source} includes REGEX "^#include ")
  foreach(line ${includes})
    if(line MATCHES "^#include \"([a-z]+)/")
      set(target ${CMAKE_MATCH_1})
      if(target IN_LIST allowed)
        continue()
      endif()
      if(in_ui AND line MATCHES "\"editor/commands/CommandContext.h\"")
        continue()
      endif()
      if(target STREQUAL "platform" OR target STREQUAL "document" OR target STREQUAL "editor" OR target STREQUAL "app"
         OR target IN_LIST subsystems)
        list(APPEND violations "${source}: ${line}")
      endif()
    elseif(line MATCHES "^#include <Q(${widget_headers})>" OR line MATCHES "^#include <QtWidgets")
      if(NOT in_ui AND NOT layer STREQUAL "editor")
        list(APPEND violations "${source}: ${line} (Qt Widgets below the windows)")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes against the layering:\n  ${text}")
endif()
message(STATUS "layering: every include points down")
