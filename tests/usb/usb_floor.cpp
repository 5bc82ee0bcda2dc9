// camdb-usb-floor DIR: the least a FunctionFS responder can do, to time camdb serve
// --usb against. On the mounted FunctionFS directory DIR it writes the same
// descriptors as camdb serve, then answers every command container at once from
// bytes made before the first one: GetDevicePropDesc with Fennic K6's 0xD00A
// description and OK, anything else with OK alone. No session, no checks, one
// blocking read and the writes per round trip; endpoint 0's requests are stalled.
// Runs until killed.
#include <fcntl.h>
#include <linux/usb/functionfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "serve/usb_container.h"
#include "serve/usb_gadget.h"

int main(int argc, char** argv) {
    using namespace serve;
    if (argc != 2) {
        std::fprintf(stderr, "usage: camdb-usb-floor FUNCTIONFS_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    ModelOptions options;
    options.deviceVersion = "floor";
    const Model model = *Model::load("Fennic K6", options);
    Bytes data = usb::dataContainer(op::kGetDevicePropDesc, 0, *model.descriptionBytes(0xD00A, nullptr));
    Bytes response = usb::responseContainer(Response{rc::kOk, 0, {}});

    const int ep0 = ::open((dir + "/ep0").c_str(), O_RDWR);
    const Bytes descriptors = usb::functionFsDescriptors(), strings = usb::functionFsStrings();
    if (ep0 < 0 || ::write(ep0, descriptors.data(), descriptors.size()) < 0 || ::write(ep0, strings.data(), strings.size()) < 0) {
        std::perror(dir.c_str());
        return 1;
    }
    const int in = ::open((dir + "/ep1").c_str(), O_WRONLY), out = ::open((dir + "/ep2").c_str(), O_RDONLY);
    std::thread control([ep0] {
        usb_functionfs_event events[4];
        uint8_t none = 0;
        while (true) {
            const ssize_t n = ::read(ep0, events, sizeof events);
            if (n < 0) return;
            for (std::size_t i = 0; i < std::size_t(n) / sizeof events[0]; ++i)
                if (events[i].type == FUNCTIONFS_SETUP)
                    (void)((events[i].u.setup.bRequestType & 0x80) ? ::read(ep0, &none, 0) : ::write(ep0, &none, 0));
        }
    });
    control.detach();
    std::printf("%s  floor\n", dir.c_str());
    std::fflush(stdout);
    uint8_t buffer[512];
    while (true) {
        const ssize_t n = ::read(out, buffer, sizeof buffer);
        if (n < 12) continue;
        std::memcpy(&response[8], &buffer[8], 4);  // the transaction ID, as it came
        if (buffer[6] == 0x14 && buffer[7] == 0x10) {
            std::memcpy(&data[8], &buffer[8], 4);
            if (::write(in, data.data(), data.size()) < 0) continue;
        }
        (void)::write(in, response.data(), response.size());
    }
}
