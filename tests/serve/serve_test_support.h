// What the responder tests share: a server in this process on an ephemeral
// loopback port, its log lines, and the library's own answers to compare with.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "camdb/camdb.hpp"
#include "camdb/properties.hpp"
#include "serve/client.h"
#include "serve/server.h"

namespace serve_test {

using namespace std::chrono_literals;
using serve::Bytes;

// Log lines, and a bounded wait for one that holds a text.
class LogLines {
public:
    void add(const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    std::optional<std::string> waitFor(const std::string& text, std::chrono::milliseconds limit = 3000ms) {
        std::unique_lock lock(mutex_);
        std::optional<std::string> found;
        changed_.wait_for(lock, limit, [&] {
            for (const std::string& l : lines_)
                if (l.find(text) != std::string::npos) {
                    found = l;
                    return true;
                }
            return false;
        });
        return found;
    }
    // Every line, for a failure's message.
    std::string all() {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const std::string& l : lines_) text += "\n  " + l;
        return text;
    }
    std::size_t count(const std::string& text) {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const std::string& l : lines_) n += l.find(text) != std::string::npos;
        return n;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

struct Served {
    explicit Served(const std::string& model, serve::ModelOptions modelOptions = {},
                    serve::ServerOptions options = {}) {
        modelOptions.deviceVersion = "6.0.0.9";
        camdb::Result<serve::Model> m = serve::Model::load(model, modelOptions);
        if (!m) throw std::runtime_error("no model " + model);
        this->model = std::make_unique<serve::Model>(std::move(*m));
        options.log = [l = log](const std::string& line) { l->add(line); };
        server = std::make_unique<serve::Server>(options);
        port = server->listen(*this->model, "127.0.0.1", 0);
        server->start();
    }
    ~Served() { server->stop(); }

    serve::Client client() { return serve::Client("127.0.0.1", port); }

    std::shared_ptr<LogLines> log = std::make_shared<LogLines>();
    std::unique_ptr<serve::Model> model;
    std::unique_ptr<serve::Server> server;
    uint16_t port = 0;
};

// The codes whose description the library fills for the model in this mode, in
// registry order: asked here of the library, not of the server.
inline std::vector<uint16_t> answeredCodes(const std::string& model, std::optional<int32_t> mode = std::nullopt) {
    std::vector<uint16_t> codes;
    for (const camdb::PropertyInfo& p : camdb::properties)
        if (camdb::describePropertyRaw(model, p.code, mode)) codes.push_back(p.code);
    return codes;
}

}  // namespace serve_test
