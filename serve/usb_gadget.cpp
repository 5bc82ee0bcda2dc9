/*
 * Connects a Responder to the kernel: bytes read from FunctionFS endpoint files go in, and the
 * actions it returns are carried out as writes, halts and cleared halts. Three threads share the
 * responder and the event queue under one mutex, which is let go before blocking endpoint calls so
 * that a slow transfer cannot hold up a class request. The responder's epoch links the threads: an
 * answer planned before a cancel or reset stops at its next write. The configfs part creates the
 * gadget directories, mounts FunctionFS, starts the threads and binds the controller last;
 * teardown runs the other way.
 */
#include "serve/usb_gadget.h"

#include <endian.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace serve::usb {

namespace {

namespace fs = std::filesystem;

// Descriptor order decides the endpoint files: ep1, ep2, ep3.
enum EndpointFile { kEpBulkIn, kEpBulkOut, kEpInterrupt, kEndpointFiles };

// One row feeds both descriptor sets, so the full-speed and high-speed endpoints cannot differ in
// address or type, only in packet size and interval.
struct EndpointDeclaration {
    uint8_t address;
    uint8_t attributes;
    uint16_t fullSpeedPacket;
    uint16_t highSpeedPacket;
    uint8_t fullSpeedInterval;  // ms
    // The interrupt endpoint's 6 gives 2^5 = 32 microframes of 125 us, which is 4 ms, the same
    // polling period as its full-speed interval of 4.
    uint8_t highSpeedInterval;  // 2^(n-1) microframes
};
// The controller may give other numbers (the kernel maps them back); the
// directions and types are what the class asks for.
constexpr EndpointDeclaration kEndpoints[kEndpointFiles] = {
    {USB_DIR_IN | 1, USB_ENDPOINT_XFER_BULK, 64, 512, 0, 0},
    {USB_DIR_OUT | 2, USB_ENDPOINT_XFER_BULK, 64, 512, 0, 0},
    {USB_DIR_IN | 3, USB_ENDPOINT_XFER_INT, 64, 64, 4, 6},
};
constexpr uint8_t kStillImageClass = 6, kStillImageSubclass = 1, kStillImageProtocol = 1;
constexpr const char* kInterfaceName = "camdb PTP camera";
// One bulk OUT read: a whole command or a short data phase, a multiple of both packet sizes.
constexpr std::size_t kReadBytes = 64 * 1024;
// Events queued for a host that does not read the interrupt endpoint; the oldest go first.
constexpr std::size_t kMaxQueuedEvents = 64;

// Appends one speed's set: a 9-byte interface descriptor and three 7-byte endpoint descriptors, 30
// bytes in all. The rows go out in EndpointFile order, which the opened descriptors rely on later.
void putInterfaceAndEndpoints(Bytes& out, bool highSpeed) {
    // Interface 0 and string 1 are numbers local to this function; the kernel replaces them when
    // it composes the gadget. The last 1 refers to the single string in functionFsStrings().
    const uint8_t interface[] = {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0, kEndpointFiles,
                                 kStillImageClass, kStillImageSubclass, kStillImageProtocol, 1};
    out.insert(out.end(), std::begin(interface), std::end(interface));
    for (const EndpointDeclaration& e : kEndpoints) {
        put8(out, USB_DT_ENDPOINT_SIZE);
        put8(out, USB_DT_ENDPOINT);
        put8(out, e.address);
        put8(out, e.attributes);
        put16(out, highSpeed ? e.highSpeedPacket : e.fullSpeedPacket);
        put8(out, highSpeed ? e.highSpeedInterval : e.fullSpeedInterval);
    }
}

[[noreturn]] void throwErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// One write and no loop: FunctionFS takes each ep0 blob whole, so sending the rest in a second
// write would not continue the first.
void writeAll(int fd, const Bytes& bytes, const std::string& what) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n != static_cast<ssize_t>(bytes.size())) throwErrno(what);
}

// The bulk and event threads are woken out of a blocking endpoint call by this
// signal (installed without SA_RESTART, so the call returns EINTR).
constexpr int kWakeSignal = SIGUSR1;
void installWakeHandler() {
    // The static's initializer runs once even if several gadgets start at the same time. The
    // handler holds for the whole process, not just for these threads.
    static const bool installed = [] {
        struct sigaction action {};
        // The handler has nothing to do but must exist: SIGUSR1's default action ends the process,
        // and an ignored signal would not interrupt a blocked call.
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        ::sigaction(kWakeSignal, &action, nullptr);
        return true;
    }();
    (void)installed;
}

const char* eventName(uint8_t type) {
    switch (type) {
        case FUNCTIONFS_BIND: return "bind";
        case FUNCTIONFS_UNBIND: return "unbind";
        case FUNCTIONFS_ENABLE: return "enable";
        case FUNCTIONFS_DISABLE: return "disable";
        case FUNCTIONFS_SETUP: return "setup";
        case FUNCTIONFS_SUSPEND: return "suspend";
        case FUNCTIONFS_RESUME: return "resume";
    }
    return "unknown event";
}

}  // namespace

// Builds the V2 header, five u32 fields, followed by the two speed sets. The flags say which
// counts follow, so flags, counts and sets must change together and stay in the order full speed,
// high speed.
Bytes functionFsDescriptors() {
    Bytes body;
    putInterfaceAndEndpoints(body, false);
    putInterfaceAndEndpoints(body, true);
    Bytes out;
    put32(out, FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
    // The length covers the header too: 20 bytes plus two sets of 30 gives 80.
    put32(out, static_cast<uint32_t>(4 * 5 + body.size()));
    put32(out, FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC);
    // Counts descriptors, not bytes: one interface and three endpoints make 4.
    put32(out, 1 + kEndpointFiles);  // full-speed descriptors
    put32(out, 1 + kEndpointFiles);  // high-speed descriptors
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Builds a header of four u32 fields, then one language block: its u16 code and the NUL-terminated
// name. The name has 16 characters, so the length is 16 + 2 + 17 = 35.
Bytes functionFsStrings() {
    Bytes out;
    // The terminating NUL is part of the format and is counted and copied with the name.
    const std::size_t nameBytes = std::strlen(kInterfaceName) + 1;
    put32(out, FUNCTIONFS_STRINGS_MAGIC);
    put32(out, static_cast<uint32_t>(4 * 4 + 2 + nameBytes));
    put32(out, 1);  // strings per language
    put32(out, 1);  // languages
    // US English, the same language as the 0x409 strings directories in configfs.
    put16(out, 0x0409);
    out.insert(out.end(), kInterfaceName, kInterfaceName + nameBytes);
    return out;
}

// Holds the descriptors, threads and shared state. The descriptors are set before the threads
// start and closed after they are joined, so the threads use them without the lock.
struct FunctionFs::Impl {
    // Kept by reference, so the model has to outlive this object.
    const Model& model;
    GadgetOptions options;
    std::string dir;
    int ep0 = -1;
    int endpoints[kEndpointFiles] = {-1, -1, -1};
    // Makes the control thread's poll return on a stop. Nobody reads it, so once written it stays
    // readable.
    int stopEvent = -1;
    // Atomic because the loops and error paths read it without the mutex.
    std::atomic<bool> stopping{false};
    // A thread that has returned is still joinable, so stop() needs these to know when to end its
    // signalling.
    std::atomic<bool> controlDone{false}, bulkDone{false}, interruptDone{false};  // the thread returned

    std::mutex mutex;  // the responder and the event queue
    Responder responder;
    std::deque<Bytes> events;
    std::condition_variable eventsWaiting;

    std::thread control, bulk, interrupt;

    Impl(const Model& m, GadgetOptions o, std::string d) : model(m), options(std::move(o)), dir(std::move(d)), responder(m) {}

    // Runs on all three threads, and in configureEndpoints with the mutex held. An options.log
    // callback therefore has to cope with concurrent calls and must not call stop(), which takes
    // the same mutex.
    void log(const std::string& line) {
        const std::string text = "camdb serve: " + model.key() + ": " + line;
        if (options.log) options.log(text);
        else std::fprintf(stderr, "%s\n", text.c_str());
    }
    void logOutput(const Output& out) {
        if (options.verbose)
            for (const std::string& l : out.trace) log(l);
        for (const std::string& l : out.refusals) log(l);
    }

    // Descriptors, then strings, then endpoint files: FunctionFS creates ep1 to ep3 only once it
    // has accepted both blobs. A throw leaves the descriptors opened so far for stop() to close.
    void open() {
        ep0 = ::open((dir + "/ep0").c_str(), O_RDWR);
        if (ep0 < 0) throwErrno(dir + "/ep0");
        writeAll(ep0, functionFsDescriptors(), "writing the descriptors to " + dir + "/ep0");
        writeAll(ep0, functionFsStrings(), "writing the strings to " + dir + "/ep0");
        for (int i = 0; i < kEndpointFiles; ++i) {
            // File numbers start at 1, so index kEpBulkIn (0) opens ep1.
            const std::string path = dir + "/ep" + std::to_string(i + 1);
            endpoints[i] = ::open(path.c_str(), O_RDWR);  // both ways: a transfer the wrong way halts it
            if (endpoints[i] < 0) throwErrno(path);
        }
        stopEvent = ::eventfd(0, EFD_CLOEXEC);
        if (stopEvent < 0) throwErrno("eventfd");
    }

    // Needs open() to have succeeded. The wake handler goes in before the first thread exists, and
    // each done flag is set as its thread's last step.
    void start() {
        installWakeHandler();
        control = std::thread([this] {
            runControl();
            controlDone = true;
        });
        bulk = std::thread([this] {
            runBulk();
            bulkDone = true;
        });
        interrupt = std::thread([this] {
            runInterrupt();
            interruptDone = true;
        });
    }

    // Also serves the constructor's failure path, where no thread runs and some descriptors are
    // still -1. A later call finds the flag set and returns at once.
    void stop() {
        {
            // Setting the flag under the mutex keeps the interrupt thread from checking its
            // condition, missing the notify and then sleeping for good.
            std::lock_guard lock(mutex);
            if (stopping.exchange(true)) return;
        }
        const uint64_t one = 1;
        if (stopEvent >= 0 && ::write(stopEvent, &one, sizeof one) < 0) log(std::string("stop: ") + std::strerror(errno));
        eventsWaiting.notify_all();
        // A thread may be about to block when the signal comes: wake it until it ends.
        // The control thread first: it wakes the bulk thread.
        for (auto [thread, done] : {std::pair{&control, &controlDone}, std::pair{&bulk, &bulkDone},
                                    std::pair{&interrupt, &interruptDone}}) {
            // Not joinable when open() threw before start(); then only the descriptors are left to
            // close.
            if (!thread->joinable()) continue;
            // One signal is not enough: if it lands just before the thread enters its blocking
            // call, it is spent and the call still blocks. Repeating it every 5 ms catches the
            // thread inside the call sooner or later.
            while (!*done) {
                ::pthread_kill(thread->native_handle(), kWakeSignal);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            thread->join();
        }
        // Only after the joins: a number closed earlier could be reused for another file while a
        // thread still read or wrote it.
        for (int& fd : endpoints)
            if (fd >= 0) ::close(std::exchange(fd, -1));
        if (ep0 >= 0) ::close(std::exchange(ep0, -1));
        if (stopEvent >= 0) ::close(std::exchange(stopEvent, -1));
    }

    // Called on the control thread. The signal ends a blocked bulk call with EINTR: carryOut then
    // drops the rest of its answer, and runBulk goes round to a fresh read.
    void wakeBulk() {
        if (bulk.joinable() && !bulkDone) ::pthread_kill(bulk.native_handle(), kWakeSignal);
    }

    // The endpoints' descriptors at the speed the host chose.
    void configureEndpoints() {
        usb_endpoint_descriptor d[kEndpointFiles] = {};
        for (int i = 0; i < kEndpointFiles; ++i)
            if (::ioctl(endpoints[i], FUNCTIONFS_ENDPOINT_DESC, &d[i]) < 0) {
                log(std::string("endpoint descriptor: ") + std::strerror(errno));
                return;
            }
        std::lock_guard lock(mutex);
        // The descriptors carry wMaxPacketSize in little-endian order whatever the machine's own.
        // Bulk IN comes to 64 bytes at full speed and 512 at high speed, unless the controller
        // gave another size.
        responder.configure(le16toh(d[kEpBulkIn].wMaxPacketSize),
                            {d[kEpBulkIn].bEndpointAddress, d[kEpBulkOut].bEndpointAddress, d[kEpInterrupt].bEndpointAddress});
        // A newly enabled configuration starts without a session, and answers still being written
        // for the previous one become stale.
        responder.reset();
        if (options.verbose)
            log("enabled: bulk IN " + hex4(d[kEpBulkIn].bEndpointAddress) + " (" +
                std::to_string(le16toh(d[kEpBulkIn].wMaxPacketSize)) + "-byte packets), bulk OUT " +
                hex4(d[kEpBulkOut].bEndpointAddress) + ", interrupt IN " + hex4(d[kEpInterrupt].bEndpointAddress));
    }

    // Carries the actions out in order, on the bulk thread for answers and on the control thread
    // for class requests. `epoch` is the responder's value when the actions were planned. The
    // mutex is held only for the queue and the epoch check, not during endpoint calls.
    void carryOut(const std::vector<Action>& actions, uint64_t epoch) {
        for (const Action& a : actions) {
            const int fd = endpoints[a.endpoint == Endpoint::BulkIn    ? kEpBulkIn
                                     : a.endpoint == Endpoint::BulkOut ? kEpBulkOut
                                                                       : kEpInterrupt];
            switch (a.kind) {
                case Action::Kind::Write:
                    // Events are only queued here; runInterrupt writes them, so a host that leaves
                    // them unread does not block this answer.
                    if (a.endpoint == Endpoint::Interrupt) {
                        std::lock_guard lock(mutex);
                        // With 64 waiting, the oldest makes room for the new one, so the queue
                        // stays bounded.
                        if (events.size() == kMaxQueuedEvents) events.pop_front();
                        events.push_back(a.bytes);
                        eventsWaiting.notify_one();
                        continue;
                    }
                    {
                        std::lock_guard lock(mutex);
                        // Checked before each bulk write, so a cancel between a data container and
                        // its response also stops the response.
                        if (responder.epoch() != epoch) return;  // cancelled or reset meanwhile
                    }
                    // May block until the host reads. Empty bytes send a zero-length packet, so
                    // they must not be skipped as nothing to do.
                    if (::write(fd, a.bytes.data(), a.bytes.size()) < 0) {
                        // EINTR comes from a wake and ESHUTDOWN from a disabled endpoint; both are
                        // normal ends of an answer and go unlogged.
                        if (errno != EINTR && errno != ESHUTDOWN && !stopping)
                            log(std::string("bulk IN: ") + std::strerror(errno));
                        return;  // the rest of this answer goes with it
                    }
                    break;
                case Action::Kind::Halt: {
                    // FunctionFS halts an endpoint on a transfer the wrong way.
                    uint8_t none = 0;
                    // Bulk OUT is halted by a write and bulk IN by a read. The call is meant to
                    // fail: EBADMSG is FunctionFS's sign that the halt was set, and any other
                    // result is logged.
                    const ssize_t n = a.endpoint == Endpoint::BulkOut ? ::write(fd, &none, 0) : ::read(fd, &none, 0);
                    if (n >= 0 || errno != EBADMSG) log(std::string("halt: ") + (n >= 0 ? "not halted" : std::strerror(errno)));
                    break;
                }
                case Action::Kind::ClearHalt:
                    if (::ioctl(fd, FUNCTIONFS_CLEAR_HALT) < 0 && errno != ESHUTDOWN)
                        log(std::string("clear halt: ") + std::strerror(errno));
                    break;
            }
        }
    }

    // Reads a piece, lets the responder plan under the lock, then carries the plan out before the
    // next read. While an answer is being written no further bulk OUT is read, so operations run
    // one at a time.
    void runBulk() {
        Bytes buffer(kReadBytes);
        while (!stopping) {
            const ssize_t n = ::read(endpoints[kEpBulkOut], buffer.data(), buffer.size());
            if (n < 0) {
                // A wake or a disabled endpoint just returns to the loop condition, which is where
                // a stop is noticed.
                if (errno == EINTR || errno == ESHUTDOWN || errno == EAGAIN) continue;
                if (!stopping) log(std::string("bulk OUT: ") + std::strerror(errno));
                // Keeps an error that persists from spinning the thread and flooding the log.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            Output out;
            uint64_t epoch = 0;
            {
                std::lock_guard lock(mutex);
                // A full buffer means the transfer may go on. One of 70000 bytes arrives as 65536,
                // not ended, then 4464, ended; one of exactly 65536 closed by a zero-length packet
                // ends with a read of 0.
                out = responder.bulkOut(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(n)),
                                        static_cast<std::size_t>(n) < buffer.size());
                // Taken under the same lock as the planning. Read later, it could already include
                // a cancel, and the stale answer would pass carryOut's check.
                epoch = responder.epoch();
            }
            logOutput(out);
            carryOut(out.actions, epoch);
        }
    }

    void runInterrupt() {
        while (true) {
            Bytes next;
            {
                std::unique_lock lock(mutex);
                // The condition is tested before sleeping and after each wake, so an event queued
                // earlier or a spurious wake does no harm.
                eventsWaiting.wait(lock, [&] { return stopping || !events.empty(); });
                // A stop wins over waiting events, which are dropped.
                if (stopping) return;
                next = std::move(events.front());
                events.pop_front();
            }
            // Written with the mutex released, since it can block for as long as the host does not
            // poll.
            if (::write(endpoints[kEpInterrupt], next.data(), next.size()) < 0 && errno != EINTR && errno != ESHUTDOWN &&
                !stopping)
                log(std::string("interrupt IN: ") + std::strerror(errno));
        }
    }

    // Answers one class request on the control thread. Device-to-host data is computed first and
    // then written. A host-to-device request must be accepted before its data is read, because
    // that read already acknowledges it and a stall would come too late.
    void answerSetup(const usb_ctrlrequest& request) {
        const Setup s{request.bRequestType, request.bRequest, request.wValue, request.wIndex, request.wLength};
        ControlAnswer answer;
        if (s.deviceToHost()) {
            std::lock_guard lock(mutex);
            answer = responder.control(s);
        } else {
            bool accepted = false;
            {
                std::lock_guard lock(mutex);
                accepted = responder.acceptsSetup(s);
            }
            if (!accepted) {
                answer.stall = true;
            } else {
                Bytes data(s.length);
                const ssize_t n = ::read(ep0, data.data(), data.size());  // the data stage; it also acknowledges
                if (n < 0) {
                    if (stopping) return;
                    log(std::string("setup data: ") + std::strerror(errno));
                    return;
                }
                // The host may send less than it announced; the responder sees only the bytes that
                // came.
                data.resize(static_cast<std::size_t>(n));
                std::lock_guard lock(mutex);
                answer = responder.control(s, data);
            }
        }
        if (answer.stall) {
            if (options.verbose) log("setup " + hex4(s.requestType) + " " + hex4(s.request) + ": stalled");
            uint8_t none = 0;
            // FunctionFS stalls endpoint 0 on a transfer the wrong way.
            (void)(s.deviceToHost() ? ::read(ep0, &none, 0) : ::write(ep0, &none, 0));
            return;
        }
        if (s.deviceToHost() && ::write(ep0, answer.data.data(), answer.data.size()) < 0)
            log(std::string("setup answer: ") + std::strerror(errno));
        // Bulk actions follow once endpoint 0 is answered, so a halted or blocked bulk endpoint
        // does not delay the host's control request.
        logOutput(answer.output);
        uint64_t epoch = 0;
        {
            std::lock_guard lock(mutex);
            // Read after control(), which moves the epoch on a cancel or reset, so the actions of
            // this very request are not taken for stale.
            epoch = responder.epoch();
        }
        carryOut(answer.output.actions, epoch);
        // The moved epoch only stops the next write; a bulk write already blocked needs the signal
        // to give up the cancelled answer.
        if (s.request == request::kCancel || s.request == request::kDeviceReset) wakeBulk();
    }

    // Waits on ep0 and the stop event together, so a stop is seen even when the host is silent.
    void runControl() {
        usb_functionfs_event events[8];
        while (!stopping) {
            pollfd fds[2] = {{ep0, POLLIN, 0}, {stopEvent, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;  // the loop checks for a stop
                log(std::string("poll: ") + std::strerror(errno));
                return;
            }
            // Looked at before ep0, so events still waiting at a stop are left unread.
            if ((fds[1].revents & POLLIN) != 0) return;
            if ((fds[0].revents & POLLIN) == 0) continue;
            const ssize_t n = ::read(ep0, events, sizeof events);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                log(std::string("ep0: ") + std::strerror(errno));
                return;
            }
            // One read can return several events, handled in arrival order. At 12 bytes each, a
            // read of 24 gives two.
            for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof events[0]; ++i) handle(events[i]);
        }
    }

    void handle(const usb_functionfs_event& e) {
        if (options.verbose && e.type != FUNCTIONFS_SETUP) log(std::string("FunctionFS ") + eventName(e.type));
        switch (e.type) {
            case FUNCTIONFS_ENABLE: configureEndpoints(); return;
            case FUNCTIONFS_DISABLE:
            case FUNCTIONFS_UNBIND: {
                // The session and the queued events go under one lock, so events of the ended
                // session do not reach the host that configures the device next.
                std::lock_guard lock(mutex);
                responder.reset();
                events.clear();
                return;
            }
            case FUNCTIONFS_SETUP: answerSetup(e.u.setup); return;
            default: return;  // bind, suspend and resume change nothing here
        }
    }
};

FunctionFs::FunctionFs(const Model& model, const std::string& dir, GadgetOptions options)
    : impl_(std::make_unique<Impl>(model, std::move(options), dir)) {
    // If open() throws, ~FunctionFs does not run and Impl has no destructor of its own that closes
    // descriptors, so stop() is called here before the error goes on.
    try {
        impl_->open();
    } catch (...) {
        impl_->stop();
        throw;
    }
    impl_->start();
}

FunctionFs::~FunctionFs() { stop(); }
void FunctionFs::stop() { impl_->stop(); }

// --- configfs ---

namespace {

constexpr const char* kGadgets = "/sys/kernel/config/usb_gadget";

// The flush forces the write out while its result can still be checked; left to the destructor, a
// value refused by the kernel would go unnoticed.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    out.flush();
    if (!out) throw std::runtime_error("cannot write \"" + text + "\" to " + path + ": " + std::strerror(errno));
}

// A missing or unreadable file gives an empty string, which remove() takes as "not bound".
std::string readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

// The error_code form makes a missing /sys/class/udc an empty list instead of an exception.
std::vector<std::string> deviceControllers() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/sys/class/udc", ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // dummy_udc.10 after dummy_udc.9
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

// Pairs the controller with its host side by the shared number: dummy_udc.1 leads to dummy_hcd.1,
// and a usb3 directory in there gives "bus 3". Without such a directory the result is empty too.
std::string hostBusOf(const std::string& udc) {
    const std::string prefix = "dummy_udc.";
    if (udc.rfind(prefix, 0) != 0) return "";
    const fs::path host = "/sys/devices/platform/dummy_hcd." + udc.substr(prefix.size());
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(host, ec)) {
        const std::string name = e.path().filename();
        // The root hub's device, usbN (not usbmon, nor anything else named usb...).
        if (name.rfind("usb", 0) == 0 && name.size() > 3 &&
            std::all_of(name.begin() + 3, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return "bus " + name.substr(3);
    }
    return "";
}

// Builds from the outside in and notes each finished step in made_, mounted_ or bound_. The
// destructor does not run if a constructor throws, so the catch calls remove(), which undoes just
// the steps noted.
ConfigfsGadget::ConfigfsGadget(const Model& model, const std::string& udc, GadgetOptions options) : udc_(udc) {
    if (!fs::is_directory(kGadgets))
        throw std::runtime_error(std::string("no ") + kGadgets +
                                 ": mount configfs on /sys/kernel/config and load libcomposite and usb_f_fs (as root)");
    instance_ = "camdb_";
    // Characters other than letters and digits become underscores: dummy_udc.0 gives
    // camdb_dummy_udc_0. The name also keeps gadgets on different controllers apart.
    for (char c : udc)
        instance_ += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    root_ = std::string(kGadgets) + "/" + instance_;
    try {
        auto make = [&](const std::string& path) {
            std::error_code ec;
            // An existing directory returns false without an error code. Treating that as failure,
            // before it is noted in made_, keeps remove() from taking down a gadget this object
            // did not build.
            if (!fs::create_directory(path, ec) || ec)
                throw std::runtime_error("cannot make " + path + ": " +
                                         (ec ? ec.message() : "it exists (left by a run that did not end? unbind and remove it)"));
            made_.push_back(path);
        };
        // Creating the directory makes the kernel fill it with its attribute files and
        // subdirectories, so the writes below need it first.
        make(root_);
        writeFile(root_ + "/idVendor", hex4(options.vendorId));
        writeFile(root_ + "/idProduct", hex4(options.productId));
        writeFile(root_ + "/bcdDevice", "0x0100");
        writeFile(root_ + "/bcdUSB", "0x0200");
        make(root_ + "/strings/0x409");
        writeFile(root_ + "/strings/0x409/manufacturer", kManufacturer);
        writeFile(root_ + "/strings/0x409/product", model.modelName());
        writeFile(root_ + "/strings/0x409/serialnumber", hexDigits(model.modelId(), 8));
        make(root_ + "/configs/c.1");
        make(root_ + "/configs/c.1/strings/0x409");
        writeFile(root_ + "/configs/c.1/strings/0x409/configuration", "PTP");
        writeFile(root_ + "/configs/c.1/MaxPower", "100");
        make(root_ + "/functions/ffs." + instance_);

        char dir[] = "/tmp/camdb-ffs.XXXXXX";
        if (::mkdtemp(dir) == nullptr) throwErrno("mkdtemp");
        mountPoint_ = dir;
        // The mount source must be the instance name of the ffs function just made; that is how
        // FunctionFS finds which function the mount serves.
        if (::mount(instance_.c_str(), dir, "functionfs", 0, nullptr) != 0) throwErrno("mounting FunctionFS on " + mountPoint_);
        mounted_ = true;
        // The descriptors go in before the bind: a function without them cannot start.
        function_ = std::make_unique<FunctionFs>(model, mountPoint_, options);

        const std::string link = root_ + "/configs/c.1/ffs." + instance_;
        // The link is what puts the function into the configuration.
        fs::create_symlink(root_ + "/functions/ffs." + instance_, link);
        made_.push_back(link);
        // Writing the controller's name binds the gadget and lets the host see it, so it comes
        // last, with the threads already serving.
        writeFile(root_ + "/UDC", udc);
        bound_ = true;
    } catch (...) {
        remove();
        throw;
    }
}

ConfigfsGadget::~ConfigfsGadget() { remove(); }

// Undoes construction in reverse and accepts any partly built state. Failures are printed, not
// thrown, so the remaining steps still run, also when called from the destructor.
void ConfigfsGadget::remove() {
    // The kernel may have unbound the gadget by itself; UDC then reads empty and a second unbind
    // would fail.
    if (bound_ && !readLine(root_ + "/UDC").empty()) {
        try {
            // The newline stands for an empty name, which unbinds. An empty text would cause no
            // write at all.
            writeFile(root_ + "/UDC", "\n");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "camdb serve: %s\n", e.what());
        }
    }
    bound_ = false;
    // The endpoint files must be closed before the unmount, which otherwise fails as busy.
    if (function_) function_->stop();
    function_.reset();
    if (mounted_ && ::umount(mountPoint_.c_str()) != 0)
        std::fprintf(stderr, "camdb serve: cannot unmount %s: %s\n", mountPoint_.c_str(), std::strerror(errno));
    mounted_ = false;
    if (!mountPoint_.empty()) ::rmdir(mountPoint_.c_str());
    mountPoint_.clear();
    // The link first, then the directories, deepest first.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        std::error_code ec;
        // Only the directory itself is removed: the attribute files inside belong to the kernel
        // and vanish with it, so a recursive delete would fail on them.
        if (fs::is_symlink(*it)) fs::remove(*it, ec);
        else if (::rmdir(it->c_str()) != 0) ec.assign(errno, std::generic_category());
        if (ec) std::fprintf(stderr, "camdb serve: cannot remove %s: %s\n", it->c_str(), ec.message().c_str());
    }
    // With the flags, pointer and list cleared, another call finds nothing left to undo.
    made_.clear();
}

}  // namespace serve::usb
