// The worker's side of the checker: one request to the endpoint, its answer
// read within bounds, and a successful answer stored.

#include "updates/Checker.h"

#include "updates/NamedWorkerThread.h"
#include "updates/RequestWatchdog.h"
#include "updates/UpdateResponse.h"
#include "updates/WebAddress.h"
#include "updates/WebRequest.h"

namespace tessan::updates
{
    namespace
    {
        /** Clears the published request when the check leaves early, however it leaves. */
        class ActiveRequestGuard
        {
        public:
            ActiveRequestGuard (juce::CriticalSection& lockToUse, WebRequest*& slotToClear)
                : lock (lockToUse), slot (slotToClear) {}

            ~ActiveRequestGuard()
            {
                const juce::ScopedLock sl (lock);
                slot = nullptr;
            }

        private:
            juce::CriticalSection& lock;
            WebRequest*& slot;
        };
    } // namespace

    bool Checker::run (NamedWorkerThread& self)
    {
        juce::String code, version, endpoint;
        std::function<void()> beforeSaving;
        {
            const juce::ScopedLock lock (stateLock);
            code = productCode;
            version = currentVersion;
            endpoint = endpointUrl;
            beforeSaving = testHooks.beforeSaving;
        }

        const auto address = juce::URL (endpoint)
                                 .withParameter ("product", code)
                                 .withParameter ("platform", platformName())
                                 .withParameter ("version", version)
                                 .toString (true);

        std::unique_ptr<WebRequest> stream;
        juce::MemoryOutputStream body (256);

        {
            ActiveRequestGuard guard (requestLock, activeStream);
            RequestWatchdog watchdog (watchdogMs, [this]
                                      { cancel(); });

            // Redirects are followed here rather than by the transport, which
            // would follow them to any scheme it knows.
            const auto openOne = [&] (const juce::String& url) -> RedirectHop
            {
                // Beyond what is ever read, the transfer is ended.
                auto next = std::make_unique<WebRequest> (url, connectionTimeoutMs, 4 * bodyLimitBytes);

                {
                    // Published under the same lock that cancel() sets the stop
                    // flag under: either cancel() sees this stream, or we see the flag.
                    const juce::ScopedLock lock (requestLock);

                    if (self.stopRequested.load())
                        return {};

                    activeStream = next.get();
                }

                stream = std::move (next);

                if (! stream->connect())
                    return {};

                return { stream->getStatusCode(), stream->getLocation() };
            };

            if (followRedirects (address, maxRedirects, openOne) == 200)
            {
                char buffer[readChunkBytes];

                while (! self.stopRequested.load() && body.getDataSize() < static_cast<size_t> (bodyLimitBytes))
                {
                    const auto got = stream->read (buffer, readChunkBytes);

                    if (got <= 0)
                        break;

                    body.write (buffer, static_cast<size_t> (got));
                }
            }

            watchdog.stop();
        }

        stream.reset();

        if (self.stopRequested.load() || body.getDataSize() == 0)
            return false;

        auto info = parseUpdateResponse (body.toUTF8(), code, version);

        if (info.latestVersion.isEmpty())
            return false;

        {
            const juce::ScopedLock lock (stateLock);
            info.checkedAtMs = clock.wallMs();
            lastResult = info;
        }

        if (beforeSaving)
            beforeSaving();

        storeResult (info);
        sendChangeMessage();
        return true;
    }
} // namespace tessan::updates
