/*
 * Holds the update checker's message-thread side and its bookkeeping. getShared hands out one
 * instance while anyone holds it, and configure restores the stored answer. startIfDue gates and
 * launches a NamedWorkerThread whose runWorker calls run and then recordAttempt to clear or
 * lengthen the back-off. stateLock guards the configuration, the answer, the clock and the
 * back-off; requestLock guards the worker and the published request, so cancel can reach a request
 * in flight. The atomic running flag keeps checks from overlapping.
 */
#include "updates/Checker.h"

#include "updates/NamedWorkerThread.h"
#include "updates/RequestWatchdog.h"
#include "updates/UpdateResponse.h"
#include "updates/WebAddress.h"
#include "updates/WebRequest.h"

#include "kit/SharedSettingsFile.h"
#include "platform/ThreadPriority.h"

#include <chrono>
#include <cstdlib>

namespace tessan::updates
{
    namespace kit = loom5::ui::detail;

    namespace
    {
        // A weak pointer, so the checker is destroyed when its last holder lets go, and a later
        // getShared creates a fresh one.
        juce::SpinLock sharedCheckerLock;
        std::weak_ptr<Checker> sharedChecker;

        // Back-off bounds: 60000 ms is one minute and 21600000 ms six hours; the failure count
        // stops at 16.
        constexpr juce::int64 firstBackOffMs = 60000;
        constexpr juce::int64 longestBackOffMs = 21600000;
        constexpr juce::int32 failuresRemembered = 16;

        Checker::Clock systemClock()
        {
            return { []
                     { return juce::Time::currentTimeMillis(); },
                     []
                     {
                         const auto now = std::chrono::steady_clock::now().time_since_epoch();
                         return static_cast<juce::int64> (std::chrono::duration_cast<std::chrono::milliseconds> (now).count());
                     } };
        }
    } // namespace

    Checker::Checker()
        : clock (systemClock()),
          settings (kit::SharedSettingsFile::getShared())
    {
    }

    // The worker is moved out under requestLock but destroyed outside it: its destructor joins the
    // thread, and the thread's run takes requestLock, so joining inside the lock could deadlock.
    Checker::~Checker()
    {
        cancel();

        std::unique_ptr<NamedWorkerThread> last;
        {
            const juce::ScopedLock lock (requestLock);
            last = std::move (worker);
        }
        last.reset();
    }

    std::shared_ptr<Checker> Checker::getShared()
    {
        const juce::SpinLock::ScopedLockType lock (sharedCheckerLock);

        if (auto live = sharedChecker.lock())
            return live;

        std::shared_ptr<Checker> created (new Checker());
        sharedChecker = created;
        return created;
    }

    juce::String Checker::settingsKeyFor (const juce::String& code, const juce::String& name)
    {
        // For example, code "ab" and name "latest" give "updates.ab.latest".
        return keyPrefix + code + "." + name;
    }

    void Checker::setClock (Clock newClock)
    {
        const juce::ScopedLock lock (stateLock);
        clock = std::move (newClock);
    }

    void Checker::setTestHooks (TestHooks hooks)
    {
        const juce::ScopedLock lock (stateLock);
        testHooks = std::move (hooks);
    }

    void Checker::configure (const juce::String& newProductCode,
                             const juce::String& newCurrentVersion,
                             const juce::String& newEndpointUrl)
    {
        const juce::ScopedLock lock (stateLock);
        productCode = newProductCode;
        currentVersion = newCurrentVersion;
        endpointUrl = newEndpointUrl;
        restoreStoredResult();
    }

    void Checker::restoreStoredResult()
    {
        UpdateInfo stored;
        stored.productCode = productCode;
        stored.currentVersion = currentVersion;
        stored.latestVersion = kit::readTextSetting (settings, settingsKeyFor (productCode, "latest"), {});
        stored.pageUrl = kit::readTextSetting (settings, settingsKeyFor (productCode, "page"), {});
        stored.downloadUrl = kit::readTextSetting (settings, settingsKeyFor (productCode, "download"), {});
        stored.checkedAtMs = kit::readTextSetting (settings, settingsKeyFor (productCode, "checkedAt"), "0").getLargeIntValue();

        // Another editor's configure can come while the worker is saving a
        // fresh answer: the file may then hold the previous answer, or part of
        // each. The answer in memory is never older than the one stored.
        if (lastResult.productCode == productCode && lastResult.checkedAtMs > 0
            && lastResult.checkedAtMs >= stored.checkedAtMs)
        {
            // The newer answer in memory is kept; it only takes the version now running.
            lastResult.currentVersion = currentVersion;
            return;
        }

        lastResult = stored;
    }

    UpdateInfo Checker::getResult() const
    {
        const juce::ScopedLock lock (stateLock);
        return lastResult;
    }

    juce::int64 Checker::nowMs() const
    {
        return clock.steadyMs();
    }

    bool Checker::startIfDue()
    {
        // Any value, 0 included: a defined variable switches the check off.
        if (std::getenv ("TESSAN_NO_UPDATE_CHECK") != nullptr
            || ! kit::readBoolSetting (settings, kit::settingsKeys::checkForUpdates, true))
            return false;

        if (running.load())
            return false;

        std::size_t stackBytes = 0;
        {
            const juce::ScopedLock lock (stateLock);
            stackBytes = testHooks.workerStackBytes;

            if (productCode.isEmpty() || currentVersion.isEmpty())
                return false;

            // The 24-hour rule uses the wall clock against the stored checkedAtMs, so it holds
            // across restarts.
            if (lastResult.checkedAtMs > 0 && clock.wallMs() - lastResult.checkedAtMs < recheckAfterSuccessMs)
                return false;

            // The back-off uses the monotonic clock and is 0 when no failure is pending.
            if (nextAttemptAtMs > 0 && nowMs() < nextAttemptAtMs)
                return false;
        }

        // The previous worker has finished its check (running is false); wait
        // for its thread to end before replacing it.
        auto next = std::make_unique<NamedWorkerThread> ("Tessan update check", stackBytes);
        // The old worker is swapped out under requestLock and destroyed after it, which joins its
        // already finished thread.
        std::unique_ptr<NamedWorkerThread> previous;
        {
            const juce::ScopedLock lock (requestLock);
            previous = std::move (worker);
            worker = std::move (next);
        }
        previous.reset();

        // Set before start, since the worker clears it when it ends; setting it after could
        // overwrite that clear and leave running true for good.
        running = true;

        try
        {
            auto* self = worker.get();

            if (self->start ([this, self]
                             { runWorker (*self); }))
                return true;
        }
        catch (...)
        {
        }

        // A start that returned false or threw counts as a failed attempt, so the back-off applies
        // to it too.
        running = false;
        recordAttempt (false);
        return false;
    }

    void Checker::runWorker (NamedWorkerThread& self)
    {
        platform::setCurrentThreadToLowestPriority();

        bool ok = false;

        try
        {
            ok = run (self);
        }
        catch (...)
        {
            ok = false;
        }

        // The attempt is recorded before running clears, so a startIfDue that sees running false
        // also sees the new back-off.
        recordAttempt (ok);
        running = false;
    }

    void Checker::recordAttempt (bool ok)
    {
        const juce::ScopedLock lock (stateLock);

        if (ok)
        {
            consecutiveFailures = 0;
            nextAttemptAtMs = 0;
            return;
        }

        const auto failuresBefore = consecutiveFailures;
        consecutiveFailures = juce::jmin (failuresBefore + 1, failuresRemembered);

        // The delay doubles per earlier failure, with the shift capped at 9. Zero failures give
        // 60000 ms and 3 give 480000 ms; from 9 on, 60000 << 9 = 30720000 is cut to 21600000. The
        // jitter then adds 0 to delay / 4.
        const auto delay = juce::jmin (firstBackOffMs << juce::jmin (failuresBefore, 9), longestBackOffMs);
        const auto jitter = juce::Random().nextInt (static_cast<int> (delay / 4 + 1));
        nextAttemptAtMs = nowMs() + delay + jitter;
    }

    void Checker::cancel()
    {
        const juce::ScopedLock lock (requestLock);

        // There is nothing to stop without a worker, and a second cancel does nothing more.
        if (worker == nullptr || worker->stopRequested.load())
            return;

        // Done under the lock the worker publishes its request under, so the published pointer
        // cannot change meanwhile.
        if (activeStream != nullptr)
            activeStream->cancel();

        worker->stopRequested = true;
    }

    // Called from the worker without stateLock; configure may read the file meanwhile, which
    // restoreStoredResult allows for.
    void Checker::storeResult (const UpdateInfo& info)
    {
        kit::writeSetting (settings, settingsKeyFor (info.productCode, "latest"), info.latestVersion);
        kit::writeSetting (settings, settingsKeyFor (info.productCode, "page"), info.pageUrl);
        kit::writeSetting (settings, settingsKeyFor (info.productCode, "download"), info.downloadUrl);
        kit::writeSetting (settings, settingsKeyFor (info.productCode, "checkedAt"), juce::String (info.checkedAtMs));
    }
} // namespace tessan::updates
