/*
 * Runs a small HTTP/1.1 server on the loopback interface for tests. The constructor binds a
 * kernel-chosen port and starts an acceptor thread that polls the listener every 50 ms. Each
 * accepted socket gets its own thread running serve. That thread reads the request head, records
 * it and wakes waiters, then passes an Exchange to the handler. The mutex guards the received
 * requests, the accept count, the open sockets and the connection threads. The `changed` condition
 * variable signals both new requests and stopping. stop() has to run before the members are
 * destroyed, and the destructor makes sure it does.
 */
#include "updates/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nerio::test
{
    namespace
    {
        // Covers only the status codes the tests send; any other code, such as 418, goes out with
        // the generic phrase "Status".
        const char* reasonFor (int status)
        {
            switch (status)
            {
                case 200:
                    return "OK";
                case 301:
                    return "Moved Permanently";
                case 302:
                    return "Found";
                case 307:
                    return "Temporary Redirect";
                case 404:
                    return "Not Found";
                case 503:
                    return "Service Unavailable";
                case 500:
                    return "Internal Server Error";
                default:
                    return "Status";
            }
        }
    } // namespace

    LoopbackHttpServer::LoopbackHttpServer (Handler handlerToUse) : handler (std::move (handlerToUse))
    {
        // SOCK_CLOEXEC keeps the descriptor from being inherited across an exec.
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (listener < 0)
            throw std::runtime_error ("cannot create a socket");

        const int yes = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port 0 asks the kernel for any free port, and getsockname below reads back the one it
        // chose, so servers in parallel tests do not collide.
        address.sin_port = 0;

        socklen_t length = sizeof (address);

        // Every failure closes the socket before throwing, because no destructor runs for a
        // constructor that throws.
        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
            || ::listen (listener, 16) != 0
            || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        {
            ::close (listener);
            throw std::runtime_error ("cannot listen on 127.0.0.1");
        }

        boundPort = ntohs (address.sin_port);
        // The thread starts only after listener and boundPort are set, because acceptLoop reads
        // the listener straight away.
        acceptor = std::thread ([this]
                                { acceptLoop(); });
    }

    LoopbackHttpServer::~LoopbackHttpServer()
    {
        stop();
    }

    std::string LoopbackHttpServer::url (const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string (boundPort) + path;
    }

    std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
    {
        const std::lock_guard lock (mutex);
        return received;
    }

    size_t LoopbackHttpServer::acceptedConnections() const
    {
        const std::lock_guard lock (mutex);
        return accepted;
    }

    bool LoopbackHttpServer::waitForRequests (size_t count, std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock (mutex);
        // A stop() wakes this wait but does not end it; it returns false only when the timeout
        // passes before `count` requests arrive.
        return changed.wait_for (lock, timeout, [&]
                                 { return received.size() >= count; });
    }

    void LoopbackHttpServer::stop()
    {
        // exchange makes any later call return at once, for example the destructor's call after an
        // explicit stop().
        if (stopping.exchange (true))
            return;

        {
            // Taken so that no waiter can miss the flag between its test and its wait.
            const std::lock_guard lock (mutex);
        }
        // Wakes any Exchange::pause, whose predicate now sees the flag.
        changed.notify_all();

        // The acceptor is joined before the listener closes. This keeps it from polling a closed
        // descriptor and stops it from adding connection threads while they are being joined.
        if (acceptor.joinable())
            acceptor.join();

        ::close (listener);

        {
            // Wakes connection threads blocked in a read; each closes its own socket.
            const std::lock_guard lock (mutex);

            // The lock is held because serve erases from openSockets concurrently.
            for (auto socket : openSockets)
                ::shutdown (socket, SHUT_RDWR);
        }

        // With the acceptor joined, nothing appends to connections any more.
        for (auto& connection : connections)
            connection.join();
    }

    void LoopbackHttpServer::acceptLoop()
    {
        while (! stopping.load())
        {
            pollfd waiting { listener, POLLIN, 0 };

            // The 50 ms timeout bounds how long stop() waits for this loop to notice the flag;
            // timeouts and poll errors simply go round again.
            if (::poll (&waiting, 1, 50) <= 0)
                continue;

            const int socket = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

            if (socket < 0)
                continue;

            // acceptLoop registers the socket and its thread under the lock, so stop() either sees
            // both or none.
            const std::lock_guard lock (mutex);
            ++accepted;
            openSockets.push_back (socket);
            connections.emplace_back ([this, socket]
                                      { serve (socket); });
        }
    }

    void LoopbackHttpServer::serve (int socket)
    {
        Request request;

        // False when the peer closes, recv fails, or stopping interrupts the read before a full
        // head arrives.
        if (readRequest (socket, request))
        {
            record (request);

            // A TLS hello is recorded, so requests() lists it, but it gets no handler and the
            // connection just closes.
            if (! request.tlsHandshake)
            {
                Exchange exchange (socket, *this);
                handler (request, exchange);
            }
        }

        // The erase and close happen under the lock, so stop() never shuts down a descriptor
        // number after it was closed and possibly reused.
        const std::lock_guard lock (mutex);
        std::erase (openSockets, socket);
        ::close (socket);
    }

    void LoopbackHttpServer::record (const Request& request)
    {
        {
            const std::lock_guard lock (mutex);
            received.push_back (request);
        }
        changed.notify_all();
    }

    bool LoopbackHttpServer::readRequest (int socket, Request& request)
    {
        std::string head;

        // Reads until the blank line ends the head. Any body bytes that came in the same chunks
        // stay in `head`.
        while (! stopping.load() && head.find ("\r\n\r\n") == std::string::npos)
        {
            pollfd waiting { socket, POLLIN, 0 };

            if (::poll (&waiting, 1, 50) <= 0)
                continue;

            char buffer[1024];
            const auto got = ::recv (socket, buffer, sizeof (buffer), 0);

            // Zero means the peer closed; a negative value is an error.
            if (got <= 0)
                return false;

            head.append (buffer, static_cast<size_t> (got));

            // A TLS client hello starts with the handshake record type 0x16.
            if (head[0] == '\x16')
            {
                request.tlsHandshake = true;
                return true;
            }
        }

        // The loop can also end on stopping without a complete head; a head with no line end at
        // all fails here.
        const auto lineEnd = head.find ("\r\n");

        if (lineEnd == std::string::npos)
            return false;

        // For example, "GET /api/updates?x=1 HTTP/1.1\r\nHost: a\r\n\r\n" gives method "GET",
        // target "/api/updates?x=1" and headers "Host: a\r\n\r\n".
        const auto line = head.substr (0, lineEnd);
        const auto firstSpace = line.find (' ');
        const auto secondSpace = line.find (' ', firstSpace + 1);
        request.method = line.substr (0, firstSpace);
        request.target = line.substr (firstSpace + 1, secondSpace - firstSpace - 1);
        request.headers = head.substr (lineEnd + 2);
        return true;
    }

    bool LoopbackHttpServer::Exchange::send (const std::string& bytes)
    {
        size_t sent = 0;

        // Loops because send may write only part of the buffer. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test process.
        while (sent < bytes.size() && ! server.stopping.load())
        {
            const auto n = ::send (socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

            if (n <= 0)
                return false;

            sent += static_cast<size_t> (n);
        }

        // Also false when stopping cuts the loop short.
        return sent == bytes.size();
    }

    bool LoopbackHttpServer::Exchange::nextRequest (Request& request)
    {
        // Resets the request so fields such as tlsHandshake from the previous request do not carry
        // over.
        request = {};

        if (! server.readRequest (socket, request))
            return false;

        // Records the request like the first one, so it counts for requests() and waitForRequests.
        server.record (request);
        return true;
    }

    void LoopbackHttpServer::Exchange::respond (int status, const std::string& body, const std::string& extraHeaders)
    {
        // The result of send is ignored. Each line in extraHeaders must end in "\r\n", for example
        // "Location: /x\r\n", because the blank line that ends the head follows it directly.
        send ("HTTP/1.1 " + std::to_string (status) + " " + reasonFor (status) + "\r\n"
              + "Content-Type: application/json\r\n"
              + "Content-Length: " + std::to_string (body.size()) + "\r\n"
              + "Connection: close\r\n"
              + extraHeaders
              + "\r\n"
              + body);
    }

    void LoopbackHttpServer::Exchange::holdOpen()
    {
        // Reads and discards whatever the peer sends, and returns on close, on a recv error or
        // when stopping.
        while (! server.stopping.load())
        {
            pollfd waiting { socket, POLLIN, 0 };

            if (::poll (&waiting, 1, 50) <= 0)
                continue;

            char buffer[256];

            if (::recv (socket, buffer, sizeof (buffer), 0) <= 0)
                return;
        }
    }

    bool LoopbackHttpServer::Exchange::pause (std::chrono::milliseconds length)
    {
        std::unique_lock lock (server.mutex);
        // The predicate returns true only when stopping is set, and stop() notifies to end the
        // sleep early; the negation makes true mean the full length passed.
        return ! server.changed.wait_for (lock, length, [this]
                                          { return server.stopping.load(); });
    }
} // namespace nerio::test
