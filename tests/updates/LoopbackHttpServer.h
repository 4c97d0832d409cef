#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nerio::test
{
    /** A small HTTP/1.1 server on 127.0.0.1 at a free port, scripted per test
        by one handler that answers every request. Each connection runs on a
        thread of its own; the destructor wakes and joins them all, so a
        handler may hold a connection open for as long as the test runs. */
    class LoopbackHttpServer
    {
    public:
        struct Request
        {
            std::string method;
            std::string target;        ///< path and query as sent
            std::string headers;       ///< the raw header lines
            bool tlsHandshake = false; ///< the client opened with a TLS hello instead of HTTP
        };

        /** One accepted connection, handed to the handler after its request was read. */
        class Exchange
        {
        public:
            /** False once the peer has gone or the server is stopping. */
            bool send (const std::string& bytes);

            /** Reads the next request on this connection, as a proxy reads the
                one that comes through the tunnel it opened; recorded with the
                others. False when none came. */
            bool nextRequest (Request& request);

            /** Sends a whole answer with Content-Length and Connection: close. */
            void respond (int status, const std::string& body, const std::string& extraHeaders = {});

            /** Keeps the connection open without a byte until the server stops
                or the peer closes it. */
            void holdOpen();

            /** Sleeps a little; false when the server is stopping. */
            bool pause (std::chrono::milliseconds length);

        private:
            friend class LoopbackHttpServer;
            Exchange (int socketToUse, LoopbackHttpServer& owner) : socket (socketToUse), server (owner) {}

            int socket;
            LoopbackHttpServer& server;
        };

        using Handler = std::function<void (const Request&, Exchange&)>;

        explicit LoopbackHttpServer (Handler handlerToUse);
        ~LoopbackHttpServer();

        LoopbackHttpServer (const LoopbackHttpServer&) = delete;
        LoopbackHttpServer& operator= (const LoopbackHttpServer&) = delete;

        int port() const noexcept { return boundPort; }

        /** "http://127.0.0.1:<port>" followed by the path. */
        std::string url (const std::string& path) const;

        /** How many connections were accepted, whether a request followed or not. */
        size_t acceptedConnections() const;

        /** Every request read so far, in order of arrival. */
        std::vector<Request> requests() const;

        /** Waits until at least `count` requests have arrived. */
        bool waitForRequests (size_t count, std::chrono::milliseconds timeout) const;

        /** Closes the listening socket and every open connection and joins every
            thread; the destructor calls it. */
        void stop();

    private:
        void acceptLoop();
        void serve (int socket);
        bool readRequest (int socket, Request& request);
        void record (const Request& request);

        Handler handler;
        int listener = -1;
        int boundPort = 0;
        std::atomic<bool> stopping { false };

        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        std::vector<Request> received;
        size_t accepted = 0;
        std::vector<int> openSockets;
        std::vector<std::thread> connections;
        std::thread acceptor;
    };
} // namespace nerio::test
