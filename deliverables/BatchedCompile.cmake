# Most of the compile time of a source of ours that knows the framework goes
# into parsing the framework's module headers, the same for every source. A
# target with many such sources compiles them in batches (a unity build), so
# the headers are parsed once per batch. Names at file scope must therefore be
# unique within a target, anonymous namespaces included.
option(NERIO_BATCHED_COMPILE "Compile the framework-heavy targets in batches" ON)
set(NERIO_BATCH_SIZE 8 CACHE STRING "Sources per batch in a batched compile")

function(nerio_compile_in_batches target)
    if(NOT NERIO_BATCHED_COMPILE)
        return()
    endif()
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE ${NERIO_BATCH_SIZE})
    # The framework's own module sources (the plug-in client's among them,
    # which reach the shared code through the framework's interface targets,
    # and the mended modules' units) are whole programs of their own and are
    # compiled one by one.
    file(GLOB module_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${NERIO_MENDED_MODULES_DIR}/*/*.cpp")
    set_source_files_properties(${module_sources} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # Sources that include the X headers compile alone: their macros (None,
    # Bool, Status...) would break every source after them in a batch.
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        if(path MATCHES "\\.(cpp|cxx)$" AND EXISTS "${path}")
            file(STRINGS "${path}" x_includes REGEX "^#include <X11/")
            if(x_includes)
                set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()
