# Runs each benchmark program in PROGRAMAS (separated by "|") once, with a single iteration of each
# benchmark (TELORINA_BENCH_UNA_VUELTA, set by the test, and no minimum time), and fails naming
# those that ended with an error. Each program then runs alone a benchmark made to stop
# (TELORINA_BENCH_FORZADA): one that stops with an error must fail the program, one that stops for
# a missing prerequisite must not, so that a program whose exit hides its errors is seen too.
string(REPLACE "|" ";" programas "${PROGRAMAS}")
# Mode of the made-to-stop benchmark, and whether the program must fail with it.
set(forzadas "error=1" "falta=0")
set(fallidos)
foreach(p ${programas})
    get_filename_component(nombre ${p} NAME)
    message(STATUS "${nombre}")
    execute_process(COMMAND ${p} --benchmark_min_time=0 RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(APPEND fallidos "${nombre} (${rc})")
    endif()
    foreach(fila ${forzadas})
        string(REPLACE "=" ";" fila "${fila}")
        list(GET fila 0 modo)
        list(GET fila 1 falla)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env TELORINA_BENCH_FORZADA=${modo}
                                ${p} --benchmark_min_time=0 "--benchmark_filter=^BM_Forzada$"
                        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
        if(falla AND rc EQUAL 0)
            list(APPEND fallidos "${nombre} (exit 0 after an error)")
        elseif(NOT falla AND NOT rc EQUAL 0)
            list(APPEND fallidos "${nombre} (${rc} after a missing prerequisite)")
        endif()
    endforeach()
endforeach()
if(fallidos)
    string(JOIN ", " lista ${fallidos})
    message(FATAL_ERROR "Benchmarks that ended with an error: ${lista}")
endif()
