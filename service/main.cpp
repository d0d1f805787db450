// wordcapture-ocrd: the embedded recognition service.

#include "kit/Log.h"
#include "service/AccessKeys.h"
#include "service/EnginePool.h"
#include "service/ListenScope.h"
#include "service/OcrServer.h"
#include "service/RecognitionHandler.h"
#include "service/ServiceOptions.h"
#include "service/TesseractRecognizer.h"

#include <leptonica/allheaders.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

// Leptonica's messages end in a line feed. Trailing line feeds and spaces are dropped so that each
// message becomes one log line, and a null message logs the bare prefix.
void logLeptonica(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    kit::log("picture decoder: " + text);
}

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

int main(int argc, char** argv)
{
    kit::setLogProgramName("wordcapture-ocrd");
    // SIGINT and SIGTERM are taken by one thread with sigwait, so they are
    // blocked before any other thread starts; a peer that closes its socket
    // early must not kill the process.
    // A shell starts background jobs with SIGINT ignored, and an ignored
    // signal never reaches sigwait; the default disposition is restored.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto parsed = ocrd::ServiceOptions::parse(argc, argv);
    // Help and usage errors return here, before any keys or engines are loaded.
    if (auto* status = std::get_if<int>(&parsed))
        return *status;
    const ocrd::ServiceOptions& options = std::get<ocrd::ServiceOptions>(parsed);
    // Set after parsing so that the decoder's messages go through kit::log like the service's own
    // lines.
    leptSetStderrHandler(logLeptonica);

    auto keys = ocrd::AccessKeys::load(options.keysFile);
    if (auto* error = std::get_if<kit::Error>(&keys)) {
        kit::log("cannot start: " + error->description);
        return 2;
    }
    // The keys are shared read-only with the request verifier.
    auto accessKeys = std::make_shared<const ocrd::AccessKeys>(std::move(std::get<ocrd::AccessKeys>(keys)));

    std::vector<std::unique_ptr<ocrd::TextRecognizer>> engines;
    // Each engine loads its own copy of the models. The first engine that fails stops the start
    // with status 1, whereas a bad keys file gives 2.
    for (unsigned i = 0; i < options.workers; ++i) {
        auto engine = ocrd::TesseractRecognizer::create({options.languages, options.tessdata, options.pageSegmentation});
        if (auto* error = std::get_if<kit::Error>(&engine)) {
            kit::log("cannot start: " + error->description);
            return 1;
        }
        engines.push_back(std::move(std::get<0>(engine)));
    }

    ocrd::EnginePool pool(std::move(engines), options.queue);
    ocrd::RecognitionHandler handler(ocrd::RequestVerifier(accessKeys), ocrd::PictureDecoder(options.maxPixels), pool);
    const ocrd::ListenScope scope = ocrd::listenScopeOf(options.host);
    // The second value grows with the workers and the queue: 8 workers and a queue of 4 give 16.
    // The third value is true only when listenScopeOf reports a loopback-only host.
    ocrd::OcrServer server(handler, {options.maxBodyBytes, options.workers + options.queue + 4,
                                     scope == ocrd::ListenScope::LoopbackOnly});
    auto bound = server.bind(options.host, options.port);
    if (auto* error = std::get_if<kit::Error>(&bound)) {
        kit::log("cannot start: " + error->description);
        return 1;
    }
    // bind returns the port actually bound, so a --listen with port 0 prints the port the system
    // picked.
    const std::string address = ocrd::OcrServer::formatAddress(options.host, std::get<int>(bound));
    std::printf("%s\n", address.c_str());
    // Flushed at once because standard output to a pipe is buffered, and a reader may be waiting
    // for this line.
    std::fflush(stdout);
    // Whether other machines can reach the service is said at every start.
    kit::log("listening on " + address + " (" + ocrd::describeListenScope(scope) + ") with "
             + std::to_string(options.workers) + " engines (" + options.languages + "), "
             + std::to_string(accessKeys->size()) + " access keys");

    // Tells the stopper whether a real signal woke it or main woke it after listen returned on its
    // own.
    std::atomic<bool> finished = false;
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        if (!finished)
            kit::log(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
        server.stop();
    });
    const bool served = server.listen();
    finished = true;
    // SIGTERM is blocked in the stopper, so this signal stays pending until the stopper's sigwait
    // takes it and the thread can be joined. The finished flag keeps it from being logged as a
    // stop request.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    kit::log("stopped");
    // Returns 1 when listen reports failure and 0 otherwise.
    return served ? 0 : 1;
}
