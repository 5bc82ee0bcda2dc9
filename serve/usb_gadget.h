// camdb serve --usb: a Responder (usb_container.h) on the Linux USB gadget API.
//
// FunctionFs serves one model on a mounted FunctionFS directory: it writes the
// Still Image interface's descriptors and strings to ep0, then one thread reads
// ep0's events and answers the class requests, one reads bulk OUT and writes bulk
// IN, and one writes the events on the interrupt endpoint (a host that does not
// poll it must not hold up the operations). ConfigfsGadget builds the gadget
// around it in configfs, binds it to a device controller (UDC) and removes it all
// again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serve/usb_container.h"

namespace serve::usb {

// A test vendor ID and product ID (pid.codes' test pair), not a maker's: with a
// maker's, a host's camera library names the camera after that maker's product.
inline constexpr uint16_t kTestVendorId = 0x1209;
inline constexpr uint16_t kTestProductId = 0x0001;

struct GadgetOptions {
    uint16_t vendorId = kTestVendorId;
    uint16_t productId = kTestProductId;
    bool verbose = false;
    // Where log lines go (no newline); default: stderr.
    std::function<void(const std::string&)> log;
};

// What FunctionFS's ep0 takes first: the interface with its bulk IN, bulk OUT and
// interrupt IN endpoints at full and high speed; then the interface's string.
Bytes functionFsDescriptors();
Bytes functionFsStrings();

class FunctionFs {
public:
    // Writes the descriptors to DIR/ep0 and starts serving; throws std::system_error.
    FunctionFs(const Model& model, const std::string& dir, GadgetOptions options);
    ~FunctionFs();  // stops
    FunctionFs(const FunctionFs&) = delete;
    FunctionFs& operator=(const FunctionFs&) = delete;
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The device controllers of this machine (/sys/class/udc), sorted by name.
std::vector<std::string> deviceControllers();
// For dummy_hcd's controllers, the host-side bus that carries the device
// ("bus 3"); empty for a real one, whose host is another machine.
std::string hostBusOf(const std::string& udc);

class ConfigfsGadget {
public:
    // Builds the gadget (needs root, configfs at /sys/kernel/config and the
    // libcomposite and usb_f_fs modules), serves `model` on it and binds it to
    // `udc`; throws std::runtime_error naming what is missing.
    ConfigfsGadget(const Model& model, const std::string& udc, GadgetOptions options);
    ~ConfigfsGadget();  // unbinds and removes the gadget
    ConfigfsGadget(const ConfigfsGadget&) = delete;
    ConfigfsGadget& operator=(const ConfigfsGadget&) = delete;

private:
    void remove();

    std::string udc_;
    std::string root_;      // the gadget's configfs directory
    std::string instance_;  // the FunctionFS instance's name
    std::string mountPoint_;
    std::vector<std::string> made_;  // configfs entries made, in order
    bool mounted_ = false;
    bool bound_ = false;
    std::unique_ptr<FunctionFs> function_;
};

}  // namespace serve::usb
