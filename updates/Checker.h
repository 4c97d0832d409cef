#pragma once

#include "updates/UpdateInfo.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace loom5::ui::detail
{
    class SharedSettingsFile;
}

namespace tessan::updates
{
    class NamedWorkerThread;
    class WebRequest;

    /** The process-wide update check: asks the maker's update endpoint which
        release is the latest, on a worker thread of its own. After a
        successful answer no check starts for 24 hours (wall clock, remembered
        in the shared settings file); after a failure the next attempt waits
        from one minute, doubling, up to six hours, plus up to a quarter more.
        A successful answer is stored and announced with a change message.

        Always held through getShared(); the last holder's release cancels the
        request in flight and joins the worker. */
    class Checker : public juce::ChangeBroadcaster
    {
    public:
        ~Checker() override;

        /** The process-wide checker, created when none is alive. */
        static std::shared_ptr<Checker> getShared();

        /** Stores what to ask for and where, and restores the answer the
            settings file remembers for this product, unless this checker
            already holds an answer for it that is at least as recent (say,
            one its worker is saving right now). Message thread. */
        void configure (const juce::String& productCode,
                        const juce::String& currentVersion,
                        const juce::String& endpointUrl);

        /** Starts one check on the worker when one is due: enabled, configured,
            24 hours after the last success and past the back-off. True when a
            worker was started. Message thread. */
        bool startIfDue();

        /** A copy of the stored or last successful answer. */
        UpdateInfo getResult() const;

        /** Stops the running check, its request and its reading. Any thread. */
        void cancel();

        /** True while a worker runs a check. */
        bool isRunning() const noexcept { return running.load(); }

        /** The settings key of one of a product's update names ("latest",
            "page", "download", "checkedAt", "dismissed"). */
        static juce::String settingsKeyFor (const juce::String& productCode, const juce::String& name);

        /** Where the checker reads the time: the wall clock (ms since 1970)
            for the 24-hour rule and a monotonic clock (ms) for the back-off.
            Tests replace it before the first check. */
        struct Clock
        {
            std::function<juce::int64()> wallMs;
            std::function<juce::int64()> steadyMs;
        };

        void setClock (Clock newClock);

        /** Ways for tests to reach into a check; the product sets none. */
        struct TestHooks
        {
            /** The worker thread's stack in bytes; 0 is the system's default. */
            std::size_t workerStackBytes = 0;

            /** Runs on the worker after an answer was taken and before it is saved. */
            std::function<void()> beforeSaving;
        };

        /** Takes effect from the next check on. */
        void setTestHooks (TestHooks hooks);

        static constexpr int connectionTimeoutMs = 5000;
        static constexpr int watchdogMs = 12000;
        static constexpr int maxRedirects = 2;
        static constexpr int bodyLimitBytes = 16384;
        static constexpr int readChunkBytes = 1024;
        static constexpr juce::int64 recheckAfterSuccessMs = 86400000;
        static constexpr const char* keyPrefix = "updates.";

    private:
        Checker();

        bool run (NamedWorkerThread& self);
        void runWorker (NamedWorkerThread& self);
        void recordAttempt (bool ok);
        juce::int64 nowMs() const;
        void restoreStoredResult();
        void storeResult (const UpdateInfo& info);

        juce::CriticalSection stateLock;
        juce::CriticalSection requestLock;
        WebRequest* activeStream = nullptr;
        juce::String productCode;
        juce::String currentVersion;
        juce::String endpointUrl;
        juce::int64 nextAttemptAtMs = 0;
        juce::int32 consecutiveFailures = 0;
        UpdateInfo lastResult;
        Clock clock;
        TestHooks testHooks;
        std::shared_ptr<loom5::ui::detail::SharedSettingsFile> settings;
        std::atomic<bool> running { false };
        std::unique_ptr<NamedWorkerThread> worker;

        JUCE_DECLARE_NON_COPYABLE (Checker)
    };
} // namespace tessan::updates
