# Mends to the framework as installed (JUCE 7.0.5, Debian's
# juce-modules-source) for faults that meet this product and that the
# installed framework still has. The installed files are never touched.
#
# Each mend is a patch in deliverables/framework-mends/, made against a module
# folder. At configure time a module with mends gets a folder of its own in
# the build tree that stands in for the installed one: every file and folder
# of the installed module is linked there, except the files a patch changes,
# which are copied (with plain line ends) and patched. The module's framework
# targets then compile their units from that folder, so the units' relative
# includes find the mended files and everything else as installed.
#
# A patch must apply exactly (no fuzz): where the installed framework no longer
# has the text a mend was made for, the configure step stops and says which
# mend, which file and what to look at.

set(NERIO_MENDED_MODULES_DIR "${CMAKE_BINARY_DIR}/framework-mends")

# Links `source`'s entries into `target`, except along the paths in `keep`
# (relative to `source`): those folders are made for real, level by level, and
# those files are left for the caller to write.
function(nerio_shadow_folder source target keep)
    if(IS_SYMLINK "${target}")
        file(REMOVE "${target}")
    endif()
    file(MAKE_DIRECTORY "${target}")

    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
    foreach(entry IN LISTS entries)
        set(below "")
        set(kept FALSE)
        foreach(path IN LISTS keep)
            string(FIND "${path}" "${entry}/" at)
            if(path STREQUAL entry)
                set(kept TRUE)
            elseif(at EQUAL 0)
                string(LENGTH "${entry}/" skip)
                string(SUBSTRING "${path}" ${skip} -1 rest)
                list(APPEND below "${rest}")
            endif()
        endforeach()

        if(kept)
            # A link left by an earlier configure would be written through.
            if(IS_SYMLINK "${target}/${entry}")
                file(REMOVE "${target}/${entry}")
            endif()
        elseif(below)
            nerio_shadow_folder("${source}/${entry}" "${target}/${entry}" "${below}")
        elseif(NOT IS_SYMLINK "${target}/${entry}")
            file(REMOVE_RECURSE "${target}/${entry}")
            file(CREATE_LINK "${source}/${entry}" "${target}/${entry}" SYMBOLIC)
        endif()
    endforeach()
endfunction()

# nerio_mend_framework_module(<module> TARGETS <framework targets...> PATCHES <patches...>)
# The targets are the framework's interface targets whose units come from the
# module (juce_gui_basics, juce_audio_plugin_client_VST3...).
function(nerio_mend_framework_module module)
    cmake_parse_arguments(MEND "" "" "TARGETS;PATCHES" ${ARGN})
    set(installed "${JUCE_MODULES_DIR}/${module}")
    set(shadow "${NERIO_MENDED_MODULES_DIR}/${module}")
    set(stage "${CMAKE_BINARY_DIR}/framework-mends-stage/${module}")
    find_program(NERIO_PATCH_PROGRAM patch REQUIRED)

    # The files the patches change, copied from the installed module with
    # plain line ends, so that a patch reads the same whatever they were.
    file(REMOVE_RECURSE "${stage}")
    set(changed "")
    foreach(patch IN LISTS MEND_PATCHES)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch}")
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ ")
        foreach(line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]+).*$" "\\1" file "${line}")
            if(NOT EXISTS "${installed}/${file}")
                message(FATAL_ERROR
                    "The framework mend ${patch} changes ${installed}/${file}, which is not there. "
                    "Check the installed framework (JUCE_MODULES_DIR is \"${JUCE_MODULES_DIR}\").")
            endif()
            if(NOT file IN_LIST changed)
                list(APPEND changed "${file}")
                set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}/${file}")
                file(READ "${installed}/${file}" text)
                string(REPLACE "\r\n" "\n" text "${text}")
                file(WRITE "${stage}/${file}" "${text}")
            endif()
        endforeach()
    endforeach()

    foreach(patch IN LISTS MEND_PATCHES)
        execute_process(
            COMMAND "${NERIO_PATCH_PROGRAM}" -p1 --fuzz=0 --forward --batch --no-backup-if-mismatch -r - -i "${patch}"
            WORKING_DIRECTORY "${stage}"
            RESULT_VARIABLE failed
            OUTPUT_VARIABLE said
            ERROR_VARIABLE said)
        if(failed)
            message(FATAL_ERROR
                "The framework mend ${patch} does not apply to ${installed}: the installed framework "
                "is not the one it was made for (JUCE 7.0.5 from Debian 12).\n${said}\n"
                "Read the new framework's code where the patch changes it: where the fault is mended "
                "there, drop the patch from deliverables/FrameworkMends.cmake; otherwise make the patch "
                "again against the new files.")
        endif()
    endforeach()

    nerio_shadow_folder("${installed}" "${shadow}" "${changed}")
    foreach(file IN LISTS changed)
        # Written only when the text changes, so a configure step alone
        # compiles nothing again.
        file(COPY_FILE "${stage}/${file}" "${shadow}/${file}" ONLY_IF_DIFFERENT)
    endforeach()

    foreach(target IN LISTS MEND_TARGETS)
        get_target_property(sources ${target} INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE "^${installed}/" "${shadow}/" OUTPUT_VARIABLE mended)
        if(mended STREQUAL sources)
            message(FATAL_ERROR "The framework target ${target} has no unit in ${installed} to compile mended.")
        endif()
        set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${mended}")
    endforeach()
endfunction()

# A click on an editor embedded in a host's window, under a window manager
# that focuses the host's window as it is clicked, took the keyboard focus from
# the editor for a moment, and the framework reported it lost: a value box
# being typed into closed at every click inside it.
nerio_mend_framework_module(juce_gui_basics
    TARGETS juce_gui_basics
    PATCHES "${CMAKE_CURRENT_LIST_DIR}/framework-mends/embedded-window-focus.patch")

# Ardour hands one run loop to every plug-in view it opens. The VST3 wrapper
# keeps a host's loops one entry per attached view, but let go of a view's
# loop by value, taking out every entry of it: closing one instance's view
# took the shared loop from all the others, whose editors then received
# nothing (no painting, no input) until a new view came. The mended wrapper
# takes out the one entry of the view that goes. Only the VST3 compiles it.
nerio_mend_framework_module(juce_audio_plugin_client
    TARGETS juce_audio_plugin_client_VST3
    PATCHES "${CMAKE_CURRENT_LIST_DIR}/framework-mends/vst3-shared-run-loop.patch")
