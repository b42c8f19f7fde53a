# Plays ten minutes of the built-in timer from the home scene with the audio captured, then measures
# the capture with sox: a bell at the start and at the end stand out of the bed, the bed sounds all
# the way between them, and nothing clicks (no sharp spike above the bed's own highs).
# -DULO=launcher -DSCENARIO=file -DWORK=folder
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${ULO}" --play "${SCENARIO}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the scenario failed (${rc}):\n${out}")
endif()
string(REGEX MATCH "([0-9]+):([0-9]+):([0-9.]+) Scene loaded: UloTimerMeditationScene\n" found "${out}")
if(NOT found)
  message(FATAL_ERROR "the timer meditation never opened:\n${out}")
endif()
math(EXPR minutes "${CMAKE_MATCH_1} * 60 + ${CMAKE_MATCH_2}")
set(seconds "${CMAKE_MATCH_3}")
set(wav "${WORK}/timer_ten_minutes.wav")

# RMS and peak (dBFS, both channels) of a stretch of a capture file (the capture by default).
function(measure from length rmsVar peakVar)
  set(file "${wav}")
  if(ARGN)
    set(file "${ARGN}")
  endif()
  execute_process(COMMAND sox "${file}" -n trim ${from} ${length} stats
                  RESULT_VARIABLE rc ERROR_VARIABLE stats OUTPUT_QUIET)
  string(REGEX MATCH "RMS lev dB +(-?[0-9.]+|-inf)" _ "${stats}")
  set(rms "${CMAKE_MATCH_1}")
  string(REGEX MATCH "Pk lev dB +(-?[0-9.]+|-inf)" _ "${stats}")
  set(peak "${CMAKE_MATCH_1}")
  if(NOT rc EQUAL 0 OR rms STREQUAL "")
    message(FATAL_ERROR "sox could not measure ${from} s + ${length} s: ${stats}")
  endif()
  if(rms STREQUAL "-inf")
    set(rms -200)
  endif()
  if(peak STREQUAL "-inf")
    set(peak -200)
  endif()
  set(${rmsVar} ${rms} PARENT_SCOPE)
  set(${peakVar} ${peak} PARENT_SCOPE)
endfunction()

# Seconds of the capture from the meditation's start (the scene's load).
function(at offset outVar)
  execute_process(COMMAND awk "BEGIN { printf \"%.3f\", ${minutes} * 60 + ${seconds} + ${offset} }"
                  OUTPUT_VARIABLE v)
  set(${outVar} ${v} PARENT_SCOPE)
endfunction()

function(louder a b dB what)
  execute_process(COMMAND awk "BEGIN { exit !(${a} >= ${b} + ${dB}) }" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: ${a} dB against ${b} dB")
  endif()
endfunction()

function(between v low high what)
  execute_process(COMMAND awk "BEGIN { exit !(${v} >= ${low} && ${v} <= ${high}) }" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: ${v} dB, outside ${low} to ${high}")
  endif()
endfunction()

at(60 bedFrom)
measure(${bedFrom} 480 bedRms bedPeak)
message(STATUS "bed: RMS ${bedRms} dB, peak ${bedPeak} dB")
between(${bedRms} -34 -18 "the bed's level")

at(1 startBell)
measure(${startBell} 3 startRms startPeak)
message(STATUS "start bell: RMS ${startRms} dB, peak ${startPeak} dB")
louder(${startRms} ${bedRms} 5 "the start bell against the bed")

at(590 endBell)
measure(${endBell} 3 endRms endPeak)
message(STATUS "end bell: RMS ${endRms} dB, peak ${endPeak} dB")
louder(${endRms} ${bedRms} 5 "the end bell against the bed")

# The bed between the bells, in 30 s stretches: never gone, never jumping.
foreach(k RANGE 1 18)
  math(EXPR offset "${k} * 30")
  at(${offset} from)
  measure(${from} 30 rms peak)
  between(${rms} -34 -18 "the bed at ${offset} s")
endforeach()

# The highs alone, filtered once over the whole capture (a filter started inside a short stretch
# would ring at its start).
set(highs "${WORK}/highs.wav")
execute_process(COMMAND sox "${wav}" "${highs}" remix 1,2 highpass 6000 highpass 6000 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sox could not filter the capture")
endif()

# Clicks: a one-second stretch whose highs (above 6 kHz) peak far above their own level and loud
# enough to hear. Sustained highs (a gust, a bowl) have a low crest; a discontinuity has a high one.
foreach(k RANGE 12 588)
  at(${k} from)
  measure(${from} 1 hiRms hiPeak "${highs}")
  execute_process(COMMAND awk "BEGIN { exit !(${hiPeak} > -40 && ${hiPeak} - ${hiRms} > 20) }"
                  RESULT_VARIABLE click)
  if(click EQUAL 0)
    message(FATAL_ERROR "a click near ${k} s: highs peak ${hiPeak} dB over an RMS of ${hiRms} dB")
  endif()
endforeach()
message(STATUS "no click in the highs between 12 s and 589 s")
file(REMOVE "${wav}" "${highs}")
