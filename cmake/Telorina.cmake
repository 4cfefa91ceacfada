# One helper per kind of target. Sources are picked up by folder, so adding a file needs no
# CMake edit; a new subsystem is one line in src/CMakeLists.txt.

set(TELORINA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
set(TELORINA_DEFINES QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)

include(${CMAKE_CURRENT_LIST_DIR}/UnityAparte.cmake)

function(telorina_defaults target)
    target_compile_options(${target} PRIVATE ${TELORINA_WARNINGS})
    if(TELORINA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE ${TELORINA_DEFINES})
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    if(TELORINA_UNITY)
        # A test fixture in an anonymous namespace is fine in its own file; the warning is about
        # headers, which is what a file becomes in a unity build.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        telorina_unity_groups(${target})
    endif()
endfunction()

# Puts the target's files into unity files of at most TELORINA_UNITY_BATCH files (0: no limit),
# never two files that TELORINA_UNITY_APARTE says clash.
function(telorina_unity_groups target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    get_target_property(srcs ${target} SOURCES)
    set(ngroups 0)
    foreach(src ${srcs})
        if(NOT src MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(src ${src} ABSOLUTE)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        set(partners)
        foreach(clash ${TELORINA_UNITY_APARTE})
            string(REPLACE "|" ";" others "${clash}")
            list(POP_FRONT others first)
            if(rel STREQUAL first)
                list(APPEND partners ${others})
            elseif(rel IN_LIST others)
                list(APPEND partners ${first})
            endif()
        endforeach()
        set(chosen ${ngroups})
        set(g 0)
        while(g LESS ngroups)
            list(LENGTH group${g} size)
            if(TELORINA_UNITY_BATCH EQUAL 0 OR size LESS TELORINA_UNITY_BATCH)
                set(free TRUE)
                foreach(p ${partners})
                    if(p IN_LIST group${g})
                        set(free FALSE)
                        break()
                    endif()
                endforeach()
                if(free)
                    set(chosen ${g})
                    break()
                endif()
            endif()
            math(EXPR g "${g} + 1")
        endwhile()
        if(chosen EQUAL ngroups)
            math(EXPR ngroups "${ngroups} + 1")
        endif()
        list(APPEND group${chosen} ${rel})
        set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${chosen})
    endforeach()
endfunction()

function(telorina_sources out dir)
    file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.ui" "${dir}/*.qrc")
    set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# Logic of a subsystem: Qt Core/Sql, no widgets. Forms in ui/ become <name>_ui.
# The subsystems in order are kept in the global property TELORINA_SUBSISTEMAS (the program and the
# tests take them from there), and those with ui/Formularios.cpp in TELORINA_FORMULARIOS.
function(telorina_subsystem name)
    cmake_parse_arguments(S "" "" "DEPENDS" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    set_property(GLOBAL APPEND PROPERTY TELORINA_SUBSISTEMAS ${name})
    if(EXISTS ${dir}/ui/Formularios.cpp)
        set_property(GLOBAL APPEND PROPERTY TELORINA_FORMULARIOS ${name})
    endif()
    telorina_sources(logic ${dir})
    if(logic)
        add_library(${name} STATIC ${logic})
        telorina_defaults(${name})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        # A subsystem with no logic files yet has no target: link only those that exist.
        set(deps)
        foreach(d ${S_DEPENDS})
            if(TARGET ${d})
                list(APPEND deps ${d})
            endif()
        endforeach()
        target_link_libraries(${name} PUBLIC platform ${deps})
        get_target_property(libs ${name} LINK_LIBRARIES)
        if("Qt6::Widgets" IN_LIST libs)
            message(FATAL_ERROR "${name}: logic targets do not link Qt Widgets")
        endif()
    endif()
    telorina_sources(forms ${dir}/ui)
    if(forms)
        set(ui_deps)
        foreach(d ${S_DEPENDS})
            if(TARGET ${d}_ui)
                list(APPEND ui_deps ${d}_ui)
            endif()
        endforeach()
        add_library(${name}_ui STATIC ${forms})
        telorina_defaults(${name}_ui)
        target_include_directories(${name}_ui PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name}_ui PUBLIC platform_ui ${ui_deps})
        if(TARGET ${name})
            target_link_libraries(${name}_ui PUBLIC ${name})
        endif()
    endif()
endfunction()

# The tests' own code is not optimised: it is most of what the build compiles and little of what
# the tests run. The sanitizers still watch it at -O0.
function(telorina_test_options target)
    if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release|Sanitize)$")
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# One test binary per folder of tests/, discovered by ctest, so `ctest -R <folder>` selects it.
function(telorina_test_folder name)
    # QPA: the platform the tests run on (offscreen, with its options); offscreen when not given.
    cmake_parse_arguments(T "" "QPA" "LIBS" ${ARGN})
    if(NOT T_QPA)
        set(T_QPA offscreen)
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h")
    if(NOT srcs)
        return()
    endif()
    string(REPLACE "/" "_" tname "test_${name}")
    add_executable(${tname} ${srcs})
    telorina_defaults(${tname})
    telorina_test_options(${tname})
    target_include_directories(${tname} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    # Failures print a QString as text in every test, not only where a file remembers to say so.
    target_compile_options(${tname} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-include ${PROJECT_SOURCE_DIR}/tests/support/PrintQString.h>)
    target_link_libraries(${tname} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gmock)
    gtest_discover_tests(${tname} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${T_QPA};TELORINA_SOURCE_DIR=${PROJECT_SOURCE_DIR};TELORINA_LIBEXEC_DIR=${TELORINA_LIBEXEC_BUILD}"
                   TIMEOUT 300)
endfunction()

# The libraries that only some features use (web services and mail, PostgreSQL's bulk load, the
# signature of an XML document, workbooks, QR codes) are not linked: the platform opens them by SONAME when
# first used (platform/sys/LazyLibrary.h), so that the program's start does not pay for them. Qt
# Print Support comes in with the print module, which the program opens when the operator prints.
# Their SONAMEs are read here from the very files the build found, so that the program asks at
# run time for the version it was compiled against. Sets TELORINA_LAZY_SONAMES (compile
# definitions) and TELORINA_LAZY_HEADERS (the targets whose headers and flags the code still uses).
function(telorina_soname out name files)
    foreach(f ${files})
        get_filename_component(n "${f}" NAME)
        if(n MATCHES "^lib${name}\\.so")
            execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_READELF} -d "${f}" OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
            if(rc EQUAL 0 AND dyn MATCHES "Library soname: \\[([^]]+)\\]")
                set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
                return()
            endif()
            message(FATAL_ERROR "${f}: no SONAME found (readelf: ${CMAKE_READELF})")
        endif()
    endforeach()
    message(FATAL_ERROR "lib${name}: no shared library among ${files}")
endfunction()

function(telorina_lazy_libraries)
    if(NOT CMAKE_READELF)
        message(FATAL_ERROR "readelf (binutils) is needed to read the SONAMEs of the libraries opened when used")
    endif()
    get_target_property(curl CURL::libcurl LOCATION)
    telorina_soname(curl curl "${curl}")
    telorina_soname(pq pq "${LIBPQ_LINK_LIBRARIES}")
    telorina_soname(xmlsec xmlsec1 "${XMLSEC_LINK_LIBRARIES}")
    telorina_soname(xmlsec_openssl xmlsec1-openssl "${XMLSEC_LINK_LIBRARIES}")
    telorina_soname(xlsxwriter xlsxwriter "${XLSXWRITER_LINK_LIBRARIES}")
    telorina_soname(qrencode qrencode "${QRENCODE_LINK_LIBRARIES}")
    # The print module links it, not the platform (src/platform/CMakeLists.txt, telorina-print).
    get_target_property(printsupport Qt6::PrintSupport LOCATION)
    telorina_soname(printsupport Qt6PrintSupport "${printsupport}")
    message(STATUS "Opened when used: ${curl} ${pq} ${xmlsec} ${xmlsec_openssl} ${xlsxwriter} ${qrencode} ${printsupport}")
    set(TELORINA_LAZY_SONAMES TELORINA_SONAME_CURL="${curl}" TELORINA_SONAME_PQ="${pq}"
        TELORINA_SONAME_XMLSEC="${xmlsec}" TELORINA_SONAME_XMLSEC_OPENSSL="${xmlsec_openssl}"
        TELORINA_SONAME_XLSXWRITER="${xlsxwriter}" TELORINA_SONAME_QRENCODE="${qrencode}"
        TELORINA_SONAME_PRINTSUPPORT="${printsupport}" PARENT_SCOPE)
    set(TELORINA_LAZY_HEADERS CURL::libcurl PkgConfig::LIBPQ PkgConfig::XMLSEC PkgConfig::XLSXWRITER
        PkgConfig::QRENCODE PARENT_SCOPE)
endfunction()

# The headers and compile flags of `libs`, without linking them.
function(telorina_headers_of target)
    foreach(l ${ARGN})
        target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${l},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${l},INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${l},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
endfunction()
