#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

namespace tessan::updates
{
    /** One GET request that asks for JSON and follows no redirects, read like
        the framework's web input stream: connect, then the status and the
        Location header, then the body in reads.

        Unlike the framework's stream, which only notices a cancel when its
        next one-second wait for the socket runs out, cancel() wakes the
        waiting thread at once, so that a request in flight never holds up the
        end of the check. */
    class WebRequest
    {
    public:
        /** connectionTimeoutMs also sets how long the answer may stall below
            100 bytes a second; the body is kept up to bodyCapBytes. */
        WebRequest (const juce::String& url, int connectionTimeoutMs, int bodyCapBytes);
        ~WebRequest();

        WebRequest (const WebRequest&) = delete;
        WebRequest& operator= (const WebRequest&) = delete;

        /** Sends the request and waits for the answer's header. False on any
            failure, and after cancel(). */
        bool connect();

        /** The final answer's status: interim answers (1xx) before it are
            passed over, and a proxy's reply to opening the tunnel is never
            seen. */
        int getStatusCode() const noexcept { return statusCode; }

        /** The answer's Location header as sent; empty when there was none. */
        juce::String getLocation() const;

        /** Up to `bytes` bytes of the body; fewer only at its end. 0 at the end,
            after a failure and after cancel(). */
        int read (void* buffer, int bytes);

        /** Ends connect() or read() at once. Any thread, while the request exists. */
        void cancel();

    private:
        static size_t receiveBody (char* data, size_t size, size_t count, void* self);
        static size_t receiveHeader (char* data, size_t size, size_t count, void* self);

        /** Lets the transfer run until `enough` is true, it ends or it is cancelled. */
        template <typename Condition>
        void transferUntil (Condition enough);

        void* easy = nullptr;
        void* multi = nullptr;
        void* headerList = nullptr;
        bool added = false;
        bool finished = false;
        bool failed = false;
        bool headerComplete = false;
        int statusCode = 0;
        std::string location;
        std::string pending;
        size_t received = 0;
        const size_t bodyCap;
        std::atomic<bool> cancelled { false };
    };
} // namespace tessan::updates
