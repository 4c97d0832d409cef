# The two deliverables (VST3 bundle and standalone application) are built by
# JUCE from one shared-code static library, target NerioReverb. Every source
# folder adds its files to that target with target_sources().

juce_add_plugin(NerioReverb
    PRODUCT_NAME "Nerio Reverb"
    COMPANY_NAME "Tessan Audio"
    VERSION 1.1.11
    PLUGIN_MANUFACTURER_CODE Tssn
    PLUGIN_CODE Nrv1
    FORMATS VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(NerioReverb PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PluginEntry.cpp)

target_compile_definitions(NerioReverb
    PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0)

target_include_directories(NerioReverb PUBLIC ${PROJECT_SOURCE_DIR})

target_link_libraries(NerioReverb
    PRIVATE
        juce::juce_audio_utils
    PUBLIC
        nerio_engine
        curl FLAC vorbisenc vorbisfile vorbis ogg
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Tests link the shared code directly; they need the module headers too.
target_include_directories(NerioReverb INTERFACE
    $<TARGET_PROPERTY:juce::juce_audio_utils,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(NerioReverb INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
