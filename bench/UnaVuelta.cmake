# Runs each benchmark program in PROGRAMAS (separated by "|") once, with a single iteration of each
# benchmark (TELORINA_BENCH_UNA_VUELTA, set by the test, and no minimum time), and fails naming
# those that ended with an error.
string(REPLACE "|" ";" programas "${PROGRAMAS}")
set(fallidos)
foreach(p ${programas})
    get_filename_component(nombre ${p} NAME)
    message(STATUS "${nombre}")
    execute_process(COMMAND ${p} --benchmark_min_time=0 RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(APPEND fallidos "${nombre} (${rc})")
    endif()
endforeach()
if(fallidos)
    string(JOIN ", " lista ${fallidos})
    message(FATAL_ERROR "Benchmarks that ended with an error: ${lista}")
endif()
