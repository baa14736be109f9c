# Run after a test program is linked: lists its tests and writes one CTest
# entry per test suite, and one per test of a suite whose name ends in
# "TrialTest" (each such test starts the program on a display of its own and
# may run beside the others). Entries are named "<program>:<suite>" and
# "<program>:<suite>.<test>", so new tests land in an entry without any list
# kept by hand. Trials carry the label "trial" too.
#
# Inputs: PROGRAM (the test program), NAME (its CTest name), OUTPUT (the
# file to write), WORKING_DIRECTORY, ENVIRONMENT (";" written as "|"),
# LONG_TIMEOUT and TIMEOUT in seconds, for trials and for the rest. KINDS
# ("|" between them) names the kinds of folder every suite also runs on, an
# entry "<program>:<suite>@<kind>" each with QUIL_FOLDER_KIND set; a program
# given kinds holds what keeps a user's work, whose suites take the most
# time, so its entries start first, beside the trials. EACH_TEST is a
# pattern of suites split as the trials are, an entry per test (and per
# test and kind), where one suite would outlast an entry's time under the
# sanitizers. DISTINCT_KINDS is a pattern of the entries whose suites test
# on each kind what the others do not; every other kind entry is labelled
# "kind_repeat" too, which a run may leave out (scripts/test --fewer-kinds).

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}): ${errors}")
endif()

string(REPLACE "|" ";" environment "${ENVIRONMENT}")
string(REPLACE "|" ";" kinds "${KINDS}")
set(suite_cost 1)
if(kinds)
  set(suite_cost 100)
endif()
set(entries "")
set(suite "")
# A CTest entry running the filter, with the program's settings.
macro(add_entry entry filter timeout cost)
  string(APPEND entries
    "add_test([==[${NAME}:${entry}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${NAME}:${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
    "ENVIRONMENT \"${environment}\" TIMEOUT ${timeout} COST ${cost} LABELS ${NAME})\n")
endmacro()
# The entry run on each kind of folder.
macro(add_kind_entries entry filter)
  set(kind_labels "${NAME};folder_kind")
  if(NOT "${entry}" MATCHES "${DISTINCT_KINDS}")
    string(APPEND kind_labels ";kind_repeat")
  endif()
  foreach(kind IN LISTS kinds)
    string(APPEND entries
      "add_test([==[${NAME}:${entry}@${kind}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${NAME}:${entry}@${kind}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
      "ENVIRONMENT \"${environment};QUIL_FOLDER_KIND=${kind}\" TIMEOUT ${TIMEOUT} COST ${suite_cost} "
      "LABELS [==[${kind_labels}]==])\n")
  endforeach()
endmacro()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Parameterised and typed tests carry a comment after their name.
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    set(trial FALSE)
    set(each_test FALSE)
    if(suite MATCHES "TrialTest(/|$)")
      set(trial TRUE)
    elseif(EACH_TEST AND suite MATCHES "${EACH_TEST}")
      set(each_test TRUE)
    else()
      add_entry("${suite}" "${suite}.*" ${TIMEOUT} ${suite_cost})
      add_kind_entries("${suite}" "${suite}.*")
    endif()
  elseif(trial AND line MATCHES "^  ([^ ]+)$")
    add_entry("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" ${LONG_TIMEOUT} 100)
    # The label lets a run leave the trials out (scripts/test --no-trials).
    string(APPEND entries
      "set_tests_properties([==[${NAME}:${suite}.${CMAKE_MATCH_1}]==] PROPERTIES LABELS [==[${NAME};trial]==])\n")
  elseif(each_test AND line MATCHES "^  ([^ ]+)$")
    add_entry("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" ${TIMEOUT} ${suite_cost})
    add_kind_entries("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()

file(WRITE "${OUTPUT}.new" "${entries}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
