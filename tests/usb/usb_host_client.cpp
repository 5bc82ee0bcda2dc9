// camdb-usb-host-client: bad input from a USB host, through libusb, to the first
// Still Image camera on the bus (camdb serve --usb in the test guest): truncated,
// over-long, wrongly typed and out-of-order containers, data phases shorter and
// longer than announced, a Cancel within a data phase, a Device Reset, a request
// the class does not have; and after each, that the camera answers as the class
// says and serves the next transaction. Prints "ok CASE" or "FAIL CASE: why" per
// case; exits 1 when one failed, 2 when there is no camera.
//
// With --wait-cameras N: waits (10 s at most) until libusb lists N Still Image
// devices with readable configurations, as a host camera library lists them.
//
// With --bench N: N GetDevicePropDesc round trips of 0xD00A in a session (after a
// warm-up), each timed from the command's write to the response's read; prints
// the median and the 99th percentile in microseconds.
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr unsigned kTimeoutMs = 3000;
constexpr uint16_t kOk = 0x2001, kSessionNotOpen = 0x2003, kIncompleteTransfer = 0x2007, kCancelled = 0x201F;
constexpr uint16_t kDevicePropChanged = 0x4006;
constexpr uint16_t kGetDeviceInfo = 0x1001, kOpenSession = 0x1002, kGetStorageIds = 0x1004,
                   kGetDevicePropValue = 0x1015, kSetDevicePropValue = 0x1016;
constexpr uint8_t kCancel = 0x64, kGetExtendedEventData = 0x65, kDeviceReset = 0x66, kGetDeviceStatus = 0x67;
// A get/set UINT8 enumeration of Fennic K6 (the model the guest serves here) and two of its values.
constexpr uint16_t kSettable = 0xD00A;
constexpr uint8_t kAllowed = 2;

void put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
uint16_t get16(const Bytes& b, std::size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t get32(const Bytes& b, std::size_t at) { return get16(b, at) | uint32_t(get16(b, at + 2)) << 16; }

Bytes container(uint16_t type, uint16_t code, uint32_t transaction, const Bytes& payload = {},
                long length = -1) {
    Bytes b;
    put32(b, length >= 0 ? uint32_t(length) : uint32_t(12 + payload.size()));
    put16(b, type);
    put16(b, code);
    put32(b, transaction);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
Bytes command(uint16_t code, uint32_t transaction, std::vector<uint32_t> params = {}) {
    Bytes p;
    for (uint32_t v : params) put32(p, v);
    return container(1, code, transaction, p);
}

struct Failure {
    std::string why;
};

class Camera {
public:
    libusb_device_handle* handle = nullptr;
    uint8_t in = 0, out = 0, interrupt = 0;
    uint16_t interfaceNumber = 0;
    uint32_t transaction = 0;

    int send(const Bytes& b) {
        int done = 0;
        const int r = libusb_bulk_transfer(handle, out, const_cast<uint8_t*>(b.data()), int(b.size()), &done, kTimeoutMs);
        return r;
    }
    // One bulk IN transfer; the libusb error (LIBUSB_ERROR_PIPE: a stall) or 0.
    int receive(Bytes& b) {
        b.assign(64 * 1024, 0);
        int done = 0;
        const int r = libusb_bulk_transfer(handle, in, b.data(), int(b.size()), &done, kTimeoutMs);
        b.resize(std::size_t(done));
        return r;
    }
    Bytes control(uint8_t type, uint8_t request, Bytes data, uint16_t length, int* result = nullptr) {
        if (data.size() < length) data.resize(length);
        const int r = libusb_control_transfer(handle, type, request, 0, interfaceNumber, data.data(), length, kTimeoutMs);
        if (result != nullptr) *result = r;
        if (r < 0) return {};
        data.resize(std::size_t(r));
        return data;
    }
    // Get Device Status: the code and the endpoints reported.
    std::pair<uint16_t, std::vector<uint32_t>> status() {
        int r = 0;
        const Bytes s = control(0xA1, kGetDeviceStatus, {}, 64, &r);
        if (r < 4) throw Failure{"Get Device Status failed: " + std::string(libusb_error_name(r))};
        std::vector<uint32_t> eps;
        for (std::size_t at = 4; at + 4 <= std::min<std::size_t>(s.size(), get16(s, 0)); at += 4) eps.push_back(get32(s, at));
        return {get16(s, 2), eps};
    }
    // The response to the transaction sent (after its data container, if any).
    uint16_t response(Bytes* data = nullptr) {
        Bytes b;
        for (int containers = 0; containers < 2; ++containers) {
            const int r = receive(b);
            if (r != 0) throw Failure{"bulk IN: " + std::string(libusb_error_name(r))};
            if (b.size() < 12) throw Failure{"a container of " + std::to_string(b.size()) + " bytes"};
            if (get16(b, 4) == 2) {
                if (data != nullptr) data->assign(b.begin() + 12, b.end());
                continue;
            }
            if (get16(b, 4) != 3) throw Failure{"container type " + std::to_string(get16(b, 4))};
            if (get32(b, 8) != transaction) throw Failure{"response for transaction " + std::to_string(get32(b, 8))};
            return get16(b, 6);
        }
        throw Failure{"two data containers"};
    }
    uint16_t transact(uint16_t code, std::vector<uint32_t> params = {}, Bytes* data = nullptr) {
        ++transaction;
        const int r = send(command(code, transaction, std::move(params)));
        if (r != 0) throw Failure{"command: " + std::string(libusb_error_name(r))};
        return response(data);
    }
    uint16_t openSession() {
        transaction = 0;
        const int r = send(command(kOpenSession, 0, {1}));
        if (r != 0) throw Failure{"OpenSession: " + std::string(libusb_error_name(r))};
        return response();
    }
    // After a protocol error: bulk IN stalls, the status names both bulk endpoints
    // once, and after the host clears them the camera serves again.
    void expectHaltedThenRecover(const char* what) {
        Bytes b;
        const int r = receive(b);
        if (r != LIBUSB_ERROR_PIPE)
            throw Failure{std::string(what) + ": bulk IN gave " + libusb_error_name(r) + " with " + std::to_string(b.size()) +
                          " bytes, not a stall"};
        auto [code, eps] = status();
        if (code != kCancelled || eps.size() != 2)
            throw Failure{std::string(what) + ": status " + std::to_string(code) + " with " + std::to_string(eps.size()) +
                          " endpoints"};
        libusb_clear_halt(handle, in);
        libusb_clear_halt(handle, out);
        if (status().first != kOk) throw Failure{std::string(what) + ": status not OK after the halts were cleared"};
        expectServing();
    }
    void expectServing() {
        Bytes info;
        ++transaction;
        if (send(command(kGetDeviceInfo, transaction)) != 0) throw Failure{"GetDeviceInfo not taken"};
        const uint16_t code = response(&info);
        if (code != kOk || info.size() < 8) throw Failure{"GetDeviceInfo answered " + std::to_string(code)};
    }
};

bool open(Camera& c, libusb_context* context) {
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context, &list);
    bool found = false;
    for (ssize_t i = 0; i < n && !found; ++i) {
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(list[i], &config) != 0) continue;
        for (int f = 0; f < config->bNumInterfaces && !found; ++f) {
            const libusb_interface_descriptor& d = config->interface[f].altsetting[0];
            if (d.bInterfaceClass != 6 || d.bInterfaceSubClass != 1 || d.bInterfaceProtocol != 1) continue;
            for (int e = 0; e < d.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = d.endpoint[e];
                const bool in = (ep.bEndpointAddress & 0x80) != 0;
                if ((ep.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_BULK) (in ? c.in : c.out) = ep.bEndpointAddress;
                if ((ep.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_INTERRUPT) c.interrupt = ep.bEndpointAddress;
            }
            c.interfaceNumber = d.bInterfaceNumber;
            found = libusb_open(list[i], &c.handle) == 0 && libusb_claim_interface(c.handle, d.bInterfaceNumber) == 0;
        }
        libusb_free_config_descriptor(config);
    }
    libusb_free_device_list(list, 1);
    return found;
}

}  // namespace

int stillImageDevices(libusb_context* context) {
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context, &list);
    int found = 0;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) != 0) continue;
        for (int c = 0; c < d.bNumConfigurations; ++c) {
            libusb_config_descriptor* config = nullptr;
            if (libusb_get_config_descriptor(list[i], uint8_t(c), &config) != 0) continue;
            for (int f = 0; f < config->bNumInterfaces; ++f)
                if (config->interface[f].altsetting[0].bInterfaceClass == 6) ++found;
            libusb_free_config_descriptor(config);
        }
    }
    libusb_free_device_list(list, 1);
    return found;
}

int waitForCameras(int wanted) {
    for (int tries = 0; tries < 200; ++tries) {
        libusb_context* context = nullptr;
        if (libusb_init(&context) != 0) return 2;
        const int found = stillImageDevices(context);
        libusb_exit(context);
        if (found >= wanted) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "fewer than %d Still Image devices listed after 10 s\n", wanted);
    return 1;
}

int bench(Camera& c, int rounds) {
    constexpr uint16_t kGetDevicePropDesc = 0x1014;
    try {
        if (c.openSession() != kOk) throw Failure{"OpenSession refused"};
        std::vector<double> micros;
        Bytes desc;
        for (int i = -50; i < rounds; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (c.transact(kGetDevicePropDesc, {kSettable}, &desc) != kOk || desc.size() < 5) throw Failure{"refused"};
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            if (i >= 0) micros.push_back(took.count());
        }
        c.transact(0x1003);  // CloseSession: the next host opens its own
        std::sort(micros.begin(), micros.end());
        std::printf("round trips %d p50 %.1f us p99 %.1f us, %zu data bytes\n", rounds, micros[micros.size() / 2],
                    micros[micros.size() * 99 / 100], desc.size());
        return 0;
    } catch (const Failure& f) {
        std::printf("FAIL bench: %s\n", f.why.c_str());
        return 1;
    }
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--wait-cameras") == 0) return waitForCameras(std::atoi(argv[2]));
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0) return 2;
    Camera c;
    if (!open(c, context)) {
        std::fprintf(stderr, "no Still Image camera found\n");
        return 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "--bench") == 0) return bench(c, std::atoi(argv[2]));
    const Bytes valueAllowed = {kAllowed};
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"truncated-container", [&] {
             c.send(Bytes{8, 0, 0, 0, 1, 0, 1, 0});
             c.expectHaltedThenRecover("8 bytes");
         }},
        {"length-below-header", [&] {
             c.send(container(1, kGetDeviceInfo, ++c.transaction, {}, 8));
             c.expectHaltedThenRecover("length 8");
         }},
        {"over-long-command", [&] {
             c.send(container(1, kGetDeviceInfo, ++c.transaction, Bytes(24, 0)));  // 36 bytes: six parameters
             c.expectHaltedThenRecover("36-byte command");
         }},
        {"transfer-longer-than-its-container", [&] {
             Bytes b = command(kGetDeviceInfo, ++c.transaction);
             b.resize(20);
             c.send(b);
             c.expectHaltedThenRecover("20 bytes of a 12-byte container");
         }},
        {"wrongly-typed", [&] {
             c.send(container(3, kOk, ++c.transaction));
             c.expectHaltedThenRecover("a response container from the host");
         }},
        {"data-without-command", [&] {
             c.send(container(2, kSetDevicePropValue, ++c.transaction, valueAllowed));
             c.expectHaltedThenRecover("a data container first");
         }},
        {"open-session", [&] {
             if (c.openSession() != kOk) throw Failure{"OpenSession refused"};
         }},
        {"command-within-data-phase", [&] {
             c.send(command(kSetDevicePropValue, ++c.transaction, {kSettable}));
             c.send(command(kGetDeviceInfo, c.transaction + 1));
             c.expectHaltedThenRecover("a command where data was due");
         }},
        {"data-for-another-transaction", [&] {
             c.send(command(kSetDevicePropValue, ++c.transaction, {kSettable}));
             c.send(container(2, kSetDevicePropValue, c.transaction + 7, valueAllowed));
             c.expectHaltedThenRecover("data of another transaction");
         }},
        {"data-shorter-than-announced", [&] {
             c.send(command(kSetDevicePropValue, ++c.transaction, {kSettable}));
             c.send(container(2, kSetDevicePropValue, c.transaction, valueAllowed, 20));  // says 8 bytes, sends 1
             const uint16_t code = c.response();
             if (code != kIncompleteTransfer) throw Failure{"answered " + std::to_string(code)};
             c.expectServing();
         }},
        {"set-raises-event", [&] {
             c.send(command(kSetDevicePropValue, ++c.transaction, {kSettable}));
             c.send(container(2, kSetDevicePropValue, c.transaction, valueAllowed));
             const uint32_t set = c.transaction;
             if (c.response() != kOk) throw Failure{"set refused"};
             Bytes e(64);
             int done = 0;
             const int r = libusb_interrupt_transfer(c.handle, c.interrupt, e.data(), int(e.size()), &done, kTimeoutMs);
             e.resize(std::size_t(std::max(done, 0)));
             if (r != 0 || e.size() != 16 || get16(e, 4) != 4 || get16(e, 6) != kDevicePropChanged ||
                 get32(e, 8) != set || get32(e, 12) != kSettable)
                 throw Failure{"no DevicePropChanged event for 0xD00A: " + std::string(libusb_error_name(r))};
             const Bytes x = c.control(0xA1, kGetExtendedEventData, {}, 64);
             if (x.size() != 14 || get16(x, 0) != kDevicePropChanged || get32(x, 10) != kSettable)
                 throw Failure{"Get Extended Event Data gave " + std::to_string(x.size()) + " bytes"};
             Bytes value;
             if (c.transact(kGetDevicePropValue, {kSettable}, &value) != kOk || value != valueAllowed)
                 throw Failure{"the value set does not read back"};
         }},
        {"cancel-within-data-phase", [&] {
             c.send(command(kSetDevicePropValue, ++c.transaction, {kSettable}));
             Bytes cancel;
             put16(cancel, 0x4001);
             put32(cancel, c.transaction);
             int r = 0;
             c.control(0x21, kCancel, cancel, 6, &r);
             if (r != 6) throw Failure{"Cancel: " + std::string(libusb_error_name(r))};
             if (c.status().first != kOk) throw Failure{"status not OK after the Cancel"};
             c.expectServing();  // the cancelled transaction's ID counts as taken
         }},
        {"unknown-class-request", [&] {
             int r = 0;
             c.control(0xA1, 0x70, {}, 4, &r);
             if (r != LIBUSB_ERROR_PIPE) throw Failure{"answered " + std::string(libusb_error_name(r))};
             c.expectServing();
         }},
        {"device-reset", [&] {
             int r = 0;
             c.control(0x21, kDeviceReset, {}, 0, &r);
             if (r != 0) throw Failure{"Device Reset: " + std::string(libusb_error_name(r))};
             const uint16_t code = c.transact(kGetStorageIds);
             if (code != kSessionNotOpen) throw Failure{"after the reset GetStorageIDs answered " + std::to_string(code)};
             if (c.openSession() != kOk) throw Failure{"no new session"};
             Bytes value;
             if (c.transact(kGetDevicePropValue, {kSettable}, &value) != kOk || value == valueAllowed)
                 throw Failure{"the value set survived the reset"};
         }},
    };
    int failed = 0;
    for (const auto& [name, run] : cases) {
        try {
            run();
            std::printf("ok %s\n", name);
        } catch (const Failure& f) {
            std::printf("FAIL %s: %s\n", name, f.why.c_str());
            ++failed;
            libusb_clear_halt(c.handle, c.in);
            libusb_clear_halt(c.handle, c.out);
        }
    }
    try {
        c.transact(0x1003);  // CloseSession: the next host opens its own
    } catch (const Failure& f) {
        std::printf("FAIL close-session: %s\n", f.why.c_str());
        ++failed;
    }
    libusb_release_interface(c.handle, c.interfaceNumber);
    libusb_close(c.handle);
    libusb_exit(context);
    return failed == 0 ? 0 : 1;
}
