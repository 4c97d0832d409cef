/*
 * Runs one HTTP GET through a libcurl easy handle that a multi handle drives on the calling
 * thread, so the caller pulls the answer in pieces. The constructor sets up the transfer.
 * connect() pumps it until the final answer's header is in, so the status and Location can be
 * read. read() then pumps until enough body bytes are buffered. The two callbacks fill the shared
 * fields (pending, received, statusCode, location, headerComplete) during curl_multi_perform.
 * cancel() sets an atomic flag and wakes a waiting poll, so it can end a transfer that is blocked
 * in transferUntil.
 */
#include "updates/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace tessan::updates
{
    namespace
    {
        CURL* asEasy (void* handle) { return static_cast<CURL*> (handle); }
        CURLM* asMulti (void* handle) { return static_cast<CURLM*> (handle); }

        bool curlIsReady()
        {
            // The static runs libcurl's global setup once. A failure is remembered, so no later
            // request is ever added.
            static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
            return ready;
        }

        // The longest one poll may wait, so transferUntil checks its condition and the cancel flag
        // again at least this often.
        constexpr int longestWaitMs = 1000;
    } // namespace

    // A negative cap becomes 0, and then the first body byte ends the transfer.
    WebRequest::WebRequest (const juce::String& url, int connectionTimeoutMs, int bodyCapBytes)
        : bodyCap (static_cast<size_t> (juce::jmax (0, bodyCapBytes)))
    {
        if (! curlIsReady())
            return;

        easy = curl_easy_init();
        multi = curl_multi_init();

        if (easy == nullptr || multi == nullptr)
            return;

        auto* e = asEasy (easy);
        // Rounded up to whole seconds, at least one: 1500 ms gives 2 and 0 gives 1. A transfer
        // slower than 100 bytes a second for that long is aborted.
        const auto timeoutSeconds = static_cast<long> ((juce::jmax (1, connectionTimeoutMs) + 999) / 1000);
        headerList = curl_slist_append (nullptr, "Accept: application/json");

        // FOLLOWLOCATION stays off, so a redirect comes back as a status and a Location that the
        // caller judges hop by hop.
        const bool configured = headerList != nullptr
                                && curl_easy_setopt (e, CURLOPT_URL, url.toRawUTF8()) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_HTTPGET, 1L) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
                                // Through a proxy, only ever a tunnel to the endpoint: the
                                // proxy relays bytes and never answers for the endpoint, and
                                // its own reply to the tunnel's request is not the answer.
                                && curl_easy_setopt (e, CURLOPT_HTTPPROXYTUNNEL, 1L) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_HTTPHEADER, static_cast<curl_slist*> (headerList)) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (connectionTimeoutMs)) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_LOW_SPEED_TIME, timeoutSeconds) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_WRITEFUNCTION, &WebRequest::receiveBody) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_WRITEDATA, this) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_HEADERFUNCTION, &WebRequest::receiveHeader) == CURLE_OK
                                && curl_easy_setopt (e, CURLOPT_HEADERDATA, this) == CURLE_OK
                                && curl_multi_add_handle (asMulti (multi), e) == CURLM_OK;

        // Unless every option and the add succeeded, connect() and read() never run the transfer.
        // The destructor still frees whatever was made.
        added = configured;
    }

    WebRequest::~WebRequest()
    {
        // The easy handle leaves the multi handle before either of them is cleaned up.
        if (added)
            curl_multi_remove_handle (asMulti (multi), asEasy (easy));

        if (easy != nullptr)
            curl_easy_cleanup (asEasy (easy));

        if (multi != nullptr)
            curl_multi_cleanup (asMulti (multi));

        curl_slist_free_all (static_cast<curl_slist*> (headerList));
    }

    size_t WebRequest::receiveBody (char* data, size_t size, size_t count, void* self)
    {
        auto& request = *static_cast<WebRequest*> (self);
        // Any return other than bytes makes libcurl end the transfer with a write error. With a
        // cap of 1000 and 500 bytes already taken, a 600-byte piece gives 1100, so it is refused.
        const auto bytes = size * count;

        // Past the cap the transfer is ended: nothing reads that far.
        if (request.cancelled.load() || request.received + bytes > request.bodyCap)
            return 0;

        request.pending.append (data, bytes);
        request.received += bytes;
        // Body bytes mean the header is over, even if no blank line after a status of 200 or more
        // was seen.
        request.headerComplete = true;
        return bytes;
    }

    size_t WebRequest::receiveHeader (char* data, size_t size, size_t count, void* self)
    {
        auto& request = *static_cast<WebRequest*> (self);
        const auto bytes = size * count;
        const auto line = juce::String::fromUTF8 (data, static_cast<int> (bytes));

        if (line.startsWithIgnoreCase ("HTTP/"))
        {
            // "HTTP/1.1 302 Found" gives 302. A later status line, such as the final one after a
            // 100, clears the previous Location.
            request.statusCode = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
            request.location.clear();
        }
        else if (line.startsWithIgnoreCase ("location:"))
        {
            // "Location: /next" gives "/next", because only the text after the first colon is kept
            // and trimmed.
            request.location = line.fromFirstOccurrenceOf (":", false, false).trim().toStdString();
        }
        else if (line.trim().isEmpty())
        {
            // An interim answer (100 Continue, 103 Early Hints) ends with a
            // blank line too; the final answer's header follows it.
            if (request.statusCode >= 200)
                request.headerComplete = true;
        }

        // Returning 0 here aborts the transfer as soon as cancel() has been called.
        return request.cancelled.load() ? 0 : bytes;
    }

    template <typename Condition>
    void WebRequest::transferUntil (Condition enough)
    {
        while (! finished && ! enough())
        {
            if (cancelled.load())
            {
                failed = finished = true;
                return;
            }

            int running = 0;

            if (curl_multi_perform (asMulti (multi), &running) != CURLM_OK)
            {
                failed = finished = true;
                return;
            }

            int queued = 0;

            // All queued messages are drained. A DONE message ends the loop, and a result other
            // than CURLE_OK marks the transfer failed.
            while (auto* message = curl_multi_info_read (asMulti (multi), &queued))
            {
                if (message->msg == CURLMSG_DONE)
                {
                    finished = true;
                    failed = message->data.result != CURLE_OK;
                }
            }

            // Checked again before waiting, so data that perform already delivered does not sit
            // through a poll.
            if (finished || enough())
                return;

            // Returns when the socket has something, or at once on cancel().
            if (curl_multi_poll (asMulti (multi), nullptr, 0, longestWaitMs, nullptr) != CURLM_OK)
            {
                failed = finished = true;
                return;
            }
        }
    }

    // False when the transfer ended or was cancelled before the final answer's header was
    // complete.
    bool WebRequest::connect()
    {
        if (! added)
            return false;

        transferUntil ([this]
                       { return headerComplete; });
        return headerComplete && ! cancelled.load();
    }

    juce::String WebRequest::getLocation() const
    {
        return juce::String::fromUTF8 (location.c_str());
    }

    // Fewer bytes than asked come back only once the transfer has ended. 0 stands for the end of
    // the body, a failure, a cancel or an unadded request.
    int WebRequest::read (void* buffer, int bytes)
    {
        if (! added || bytes <= 0 || cancelled.load())
            return 0;

        const auto wanted = static_cast<size_t> (bytes);
        transferUntil ([&]
                       { return pending.size() >= wanted; });

        if (cancelled.load())
            return 0;

        const auto n = std::min (wanted, pending.size());
        std::memcpy (buffer, pending.data(), n);
        // The bytes handed out leave the front of the buffer, so the next read continues where
        // this one stopped.
        pending.erase (0, n);
        return static_cast<int> (n);
    }

    void WebRequest::cancel()
    {
        // The flag is set before the wake-up, so the woken loop already sees it.
        cancelled = true;

        if (multi != nullptr)
            curl_multi_wakeup (asMulti (multi));
    }
} // namespace tessan::updates
