# A mend to the framework's VST3 wrapper (JUCE 7.0.5, Debian's
# juce-modules-source), compiled into the VST3 bundle only.
#
# The wrapper keeps the run loops of the views a host has attached in a
# multiset, one entry per view, and lets go of a view's loop with
# erase (runLoop), which takes out every entry equal to it. Ardour hands the
# same loop to every view it opens, so closing one plug-in instance's view took
# the shared loop away from all of them: the wrapper then unregistered its
# descriptors (the X connection, the message pipe and the rest) from that loop,
# and every other open editor stopped painting and taking input. The mended
# copy takes out one entry: the one of the view that goes.
#
# At configure time the installed wrapper is read, checked to be the file this
# mend was made for (its SHA-256, and the one line it changes found exactly
# once), and written with that line changed into the build tree. The VST3
# target compiles that copy instead of the installed
# juce_audio_plugin_client_VST3.cpp, which does nothing but include the
# wrapper. The copy's own relative includes ("../utility/...") are found in
# the installed module through -iquote on that one source. Everything else
# (the standalone, the framework's modules, the tests) compiles the framework
# as installed.

set(nerio_wrapper_module "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(nerio_wrapper_installed "${nerio_wrapper_module}/VST3/juce_VST3_Wrapper.cpp")
set(nerio_wrapper_unit "${nerio_wrapper_module}/juce_audio_plugin_client_VST3.cpp")
set(nerio_wrapper_copy "${CMAKE_BINARY_DIR}/framework-mend/VST3/juce_VST3_Wrapper.cpp")
set(nerio_wrapper_expected_sha256 394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9)
set(nerio_wrapper_unit_expected_sha256 7e14545b45492a7c203f376489d08205ee14b436a64172abf0eb12074abdc216)

# A new framework (a package update) brings this step back at once.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${nerio_wrapper_installed}" "${nerio_wrapper_unit}")

function(nerio_wrapper_mismatch file what)
    message(FATAL_ERROR
        "The framework's VST3 wrapper is not the one our mend was made for.\n"
        "  file: ${file}\n"
        "  ${what}\n"
        "The mend (deliverables/FrameworkWrapperFix.cmake) makes the wrapper's "
        "EventHandler::unregisterHandlerForFrame erase one entry of its run loop "
        "multiset instead of every entry equal to the view's loop. Look at the new "
        "wrapper: if it already erases a single entry (JUCE 8.0.2 and later do), "
        "drop the include of FrameworkWrapperFix.cmake; otherwise bring the "
        "expected text and SHA-256 in that file up to date with the new wrapper.")
endfunction()

if(NOT EXISTS "${nerio_wrapper_installed}")
    nerio_wrapper_mismatch("${nerio_wrapper_installed}" "It does not exist (JUCE_MODULES_DIR is \"${JUCE_MODULES_DIR}\").")
endif()

file(SHA256 "${nerio_wrapper_installed}" nerio_wrapper_sha256)
if(NOT nerio_wrapper_sha256 STREQUAL nerio_wrapper_expected_sha256)
    nerio_wrapper_mismatch("${nerio_wrapper_installed}" "Its SHA-256 is ${nerio_wrapper_sha256}, expected ${nerio_wrapper_expected_sha256} (JUCE 7.0.5, Debian 12).")
endif()

# The unit the VST3 compiles in its place must still be no more than the
# include of the wrapper, or the copy would leave something out.
file(SHA256 "${nerio_wrapper_unit}" nerio_wrapper_unit_sha256)
if(NOT nerio_wrapper_unit_sha256 STREQUAL nerio_wrapper_unit_expected_sha256)
    nerio_wrapper_mismatch("${nerio_wrapper_unit}" "The unit the mended copy stands in for has the SHA-256 ${nerio_wrapper_unit_sha256}, expected ${nerio_wrapper_unit_expected_sha256}: see whether it still only includes VST3/juce_VST3_Wrapper.cpp.")
endif()

file(READ "${nerio_wrapper_installed}" nerio_wrapper_text)

set(nerio_wrapper_old [=[
    void unregisterHandlerForFrame (IPlugFrame* plugFrame)
    {
        if (auto* runLoop = getRunLoopFromFrame (plugFrame))
            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });
    }
]=])

set(nerio_wrapper_new [=[
    void unregisterHandlerForFrame (IPlugFrame* plugFrame)
    {
        if (auto* runLoop = getRunLoopFromFrame (plugFrame))
        {
            // One entry per attached view: a host that shares its loop among
            // views keeps it for the views that remain.
            refreshAttachedEventLoop ([this, runLoop]
                                      {
                                          const auto entry = hostRunLoops.find (runLoop);

                                          if (entry != hostRunLoops.end())
                                              hostRunLoops.erase (entry);
                                      });
        }
    }
]=])

string(LENGTH "${nerio_wrapper_text}" nerio_wrapper_length)
string(LENGTH "${nerio_wrapper_old}" nerio_wrapper_old_length)
string(REPLACE "${nerio_wrapper_old}" "" nerio_wrapper_without "${nerio_wrapper_text}")
string(LENGTH "${nerio_wrapper_without}" nerio_wrapper_without_length)
math(EXPR nerio_wrapper_matches "(${nerio_wrapper_length} - ${nerio_wrapper_without_length}) / ${nerio_wrapper_old_length}")
if(NOT nerio_wrapper_matches EQUAL 1)
    nerio_wrapper_mismatch("${nerio_wrapper_installed}" "The text to change, unregisterHandlerForFrame calling hostRunLoops.erase (runLoop), was found ${nerio_wrapper_matches} times, expected once:\n${nerio_wrapper_old}")
endif()

string(REPLACE "${nerio_wrapper_old}" "${nerio_wrapper_new}" nerio_wrapper_mended "${nerio_wrapper_text}")

# file(READ) drops the carriage returns of the installed file's line ends; the
# copy gets them back, so that it differs from the original in the mend alone.
file(READ "${nerio_wrapper_installed}" nerio_wrapper_head LIMIT 4096 HEX)
if(nerio_wrapper_head MATCHES "0d0a")
    string(REPLACE "\n" "\r\n" nerio_wrapper_mended "${nerio_wrapper_mended}")
endif()

# Written only when its text changes, so a configure step alone does not
# rebuild the wrapper.
file(WRITE "${nerio_wrapper_copy}.new" "${nerio_wrapper_mended}")
file(COPY_FILE "${nerio_wrapper_copy}.new" "${nerio_wrapper_copy}" ONLY_IF_DIFFERENT)
file(REMOVE "${nerio_wrapper_copy}.new")

# The VST3's wrapper sources: the installed unit swapped for the copy.
get_target_property(nerio_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND nerio_wrapper_sources "${nerio_wrapper_unit}" nerio_wrapper_index)
if(nerio_wrapper_index EQUAL -1)
    message(FATAL_ERROR
        "The framework's target juce_audio_plugin_client_VST3 no longer lists ${nerio_wrapper_unit}, "
        "so the VST3 would not compile the mended wrapper (deliverables/FrameworkWrapperFix.cmake). "
        "Its sources are: ${nerio_wrapper_sources}")
endif()
list(REMOVE_AT nerio_wrapper_sources ${nerio_wrapper_index})
list(INSERT nerio_wrapper_sources ${nerio_wrapper_index} "${nerio_wrapper_copy}")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${nerio_wrapper_sources}")

# "../utility/..." is looked for beside the copy first (framework-mend/utility,
# which nothing makes), then in the installed wrapper's folder. Like the
# framework's own units, the copy compiles alone, never in a batch.
set_source_files_properties("${nerio_wrapper_copy}" TARGET_DIRECTORY NerioReverb_VST3
    PROPERTIES
        COMPILE_OPTIONS "-iquote;${nerio_wrapper_module}/VST3"
        SKIP_UNITY_BUILD_INCLUSION ON)
