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
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TELORINA_UNITY_BATCH})
        # A test fixture in an anonymous namespace is fine in its own file; the warning is about
        # headers, which is what a file becomes in a unity build.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        get_target_property(srcs ${target} SOURCES)
        foreach(src ${srcs})
            get_filename_component(src ${src} ABSOLUTE)
            file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
            if(rel IN_LIST TELORINA_UNITY_APARTE)
                set_source_files_properties(${src} TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endif()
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

# The tests' own code is optimised less than the code they test: it is most of what the build
# compiles and little of what the tests run.
function(telorina_test_options target)
    if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
        target_compile_options(${target} PRIVATE -O1)
    endif()
endfunction()

# One test binary per folder of tests/, discovered by ctest, so `ctest -R <folder>` selects it.
function(telorina_test_folder name)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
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
    target_compile_options(${tname} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/PrintQString.h)
    target_link_libraries(${tname} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gmock)
    gtest_discover_tests(${tname} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TELORINA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                   TIMEOUT 300)
endfunction()
