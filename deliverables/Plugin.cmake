# The two deliverables (VST3 bundle and standalone application) are built by
# JUCE from one shared-code static library, target NerioReverb. Every source
# folder adds its files to that target with target_sources(), or builds a
# library of its own that the shared code links.

juce_add_plugin(NerioReverb
    PRODUCT_NAME "${NERIO_PRODUCT_NAME}"
    COMPANY_NAME "${NERIO_COMPANY_NAME}"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE ${NERIO_MANUFACTURER_CODE}
    PLUGIN_CODE ${NERIO_PLUGIN_CODE}
    FORMATS VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(NerioReverb PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PluginEntry.cpp)

# The standalone application starts through a main() of its own: where no X
# display can be opened it says so in one line, otherwise it hands over to the
# framework's standalone shell unchanged. The definition reaches only the
# standalone's own sources and its copy of the framework's wrapper: the modules
# and the VST3 are built without it.
target_sources(NerioReverb_Standalone PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XDisplayCheck.cpp)
target_compile_definitions(NerioReverb_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
find_package(X11 REQUIRED)
target_link_libraries(NerioReverb_Standalone PRIVATE X11::X11)

# The framework's modules, compiled once with the plug-in's own configuration
# into a library of their own, so that every folder's library (kit, updates,
# editor) can be built and linked against them without the shared code.
set(NERIO_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
    juce_dsp)

add_library(nerio_juce STATIC)
foreach(module IN LISTS NERIO_JUCE_MODULES)
    target_link_libraries(nerio_juce PRIVATE juce::${module})
    target_compile_definitions(nerio_juce PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_link_libraries(nerio_juce
    PUBLIC
        # Debian's framework uses the system's image, network and codec libraries.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        curl FLAC vorbisenc vorbisfile vorbis ogg
        juce::juce_recommended_config_flags)
# The modules see exactly the definitions the shared code compiles with
# (plug-in name and formats included), so both agree on every class.
target_compile_definitions(nerio_juce PRIVATE
    $<TARGET_PROPERTY:NerioReverb,COMPILE_DEFINITIONS>)
target_compile_definitions(nerio_juce PUBLIC
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    LINUX=1
    $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
target_include_directories(nerio_juce PUBLIC
    $<TARGET_PROPERTY:juce::juce_audio_utils,INTERFACE_INCLUDE_DIRECTORIES>)
set_target_properties(nerio_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

target_include_directories(NerioReverb PUBLIC ${PROJECT_SOURCE_DIR})

target_link_libraries(NerioReverb
    PUBLIC
        nerio_juce
        nerio_engine
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
