// camdb-ptpip: a PTP/IP initiator on the command line. Opens a session with a
// camera (camdb serve, or any other), prints what it asks, closes the session.
//   camdb-ptpip 127.0.0.1:15740 --info --desc 0xD00A --set 0xD00A=2 --desc 0xD00A
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "camdb/prop_desc.hpp"
#include "serve/client.h"

namespace {

using namespace serve;

// Arrays print as [1 2 3], or [] when empty. Strings are quoted so that an empty one stays
// visible, and the remaining types are read from the number field.
std::string valueText(const camdb::PropertyValue& v) {
    switch (v.type) {
        case camdb::DataType::AUInt32: {
            std::string text = "[";
            for (std::size_t i = 0; i < v.elements.size(); ++i) text += (i ? " " : "") + std::to_string(v.elements[i]);
            return text + "]";
        }
        case camdb::DataType::Str: return "\"" + v.text + "\"";
        default: return std::to_string(v.number);
    }
}

// A description as camdb's decoder reads it, or, for an answer in the standard
// layout (camdb serve --standard), as the strict ISO 15740 reading does.
std::string describe(const Bytes& bytes) {
    // The strict reading is tried only when this one fails, and its description then replaces d,
    // so that the text below is built the same way for both. If both fail, the message shown is
    // the first decoder's.
    camdb::Result<camdb::PropertyDescription> d = camdb::PropertyDescription::parse(bytes);
    if (!d) {
        camdb::Result<camdb::StrictPtpDescription> strict = camdb::readStrictPtp(bytes);
        if (!strict) return "undecodable: " + d.error().message;
        d = strict->description;
    }
    std::string text = std::string(camdb::dataTypeName(d->dataType)) + (d->settable ? " get/set" : " get") +
                       " default " + valueText(d->factoryDefault) + " current " + valueText(d->current);
    // Only an enumeration has its values listed; for another form the line ends after the current
    // value.
    if (d->form == camdb::Form::Enumeration) {
        text += " enumeration";
        for (const camdb::PropertyValue& v : d->enumeration) text += " " + valueText(v);
    }
    return text;
}

// A response code by its ISO 15740 name, or in hex.
std::string responseText(uint16_t code) {
    // Shorter than describeCode: a known code gives its name alone, without the hex.
    const char* name = codeName(code);
    return name != nullptr ? name : hex4(code);
}

// Base 0 takes the base from the prefix: "0xD00A" and "53258" are the same number, and "010" is
// octal 8. Text that does not start with a number makes stoul throw, which run catches.
uint32_t number(const std::string& text) { return static_cast<uint32_t>(std::stoul(text, nullptr, 0)); }

// Returns 0 when every action succeeded, 1 when one was refused or an exception ended the run, and
// 2 when the address has no colon. Errors in the options return CLI11's own exit code.
int run(int argc, char** argv) {
    CLI::App app{"Ask a PTP/IP camera for its device information and properties.", "camdb-ptpip"};
    std::string address;
    int eventPort = 0;
    bool info = false;
    int timeoutMs = 2500;
    app.add_option("address", address, "HOST:PORT of the camera's command connection")->required();
    app.add_option("--event-port", eventPort, "Port of the event connection (default: the same)");
    app.add_flag("--info", info, "Print the device information");
    app.add_option("--timeout", timeoutMs, "Every wait's limit, in milliseconds (default 2500)");
    // The actions run in command-line order.
    std::vector<std::pair<std::string, std::string>> actions;
    // With trigger_on_parse the callback runs as each option is read. By default CLI11 calls back
    // after the whole line, once per option, which would put both --desc of "--desc A --set A=2
    // --desc A" together and lose the reading before the change.
    app.add_option_function<std::vector<std::string>>(
           "--desc", [&](const std::vector<std::string>& v) { for (auto& c : v) actions.emplace_back("desc", c); },
           "GetDevicePropDesc of a code")
        ->take_all()->trigger_on_parse();
    app.add_option_function<std::vector<std::string>>(
           "--value", [&](const std::vector<std::string>& v) { for (auto& c : v) actions.emplace_back("value", c); },
           "GetDevicePropValue of a code")
        ->take_all()->trigger_on_parse();
    app.add_option_function<std::vector<std::string>>(
           "--set", [&](const std::vector<std::string>& v) { for (auto& c : v) actions.emplace_back("set", c); },
           "SetDevicePropValue CODE=NUMBER (a number property)")
        ->take_all()->trigger_on_parse();
    // The macro returns from run by itself on a parse error, and also after printing the text for
    // --help.
    CLI11_PARSE(app, argc, argv);

    // The last colon separates the port, so a host may contain colons itself: "::1:15740" gives
    // the host "::1" and port 15740.
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "camdb-ptpip: the address is HOST:PORT\n");
        return 2;
    }
    try {
        const uint16_t port = static_cast<uint16_t>(number(address.substr(colon + 1)));
        Client client(address.substr(0, colon), port,
                      eventPort != 0 ? std::optional<uint16_t>(static_cast<uint16_t>(eventPort)) : std::nullopt,
                      std::chrono::milliseconds(timeoutMs));
        std::printf("connected to \"%s\", connection %u\n", client.responderName().c_str(), client.connectionNumber());
        // The parameter is the session ID, which PTP requires to be non-zero. The property
        // operations below need the open session, so a refusal ends the run here.
        const Transaction open = client.transact(op::kOpenSession, {1});
        if (open.response.code != rc::kOk) {
            std::printf("OpenSession: %s\n", responseText(open.response.code).c_str());
            return 1;
        }
        // A refused action sets this to 1 and the loop goes on, so one bad code does not hide the
        // answers to the others.
        int status = 0;
        // The device information is asked for before all actions, wherever --info stands on the
        // command line; only its size is printed.
        if (info) {
            const Transaction t = client.transact(op::kGetDeviceInfo);
            std::printf("DeviceInfo: %zu bytes\n", t.data ? t.data->size() : 0);
        }
        for (const auto& [what, argument] : actions) {
            if (what == "set") {
                const std::size_t eq = argument.find('=');
                // The exception goes to the handler at the end, so the actions before this one
                // have already been carried out and those after it are not.
                if (eq == std::string::npos) throw std::invalid_argument("--set takes CODE=NUMBER");
                const uint32_t code = number(argument.substr(0, eq));
                const uint32_t value = number(argument.substr(eq + 1));
                // As wide as the property's data type says.
                const Transaction d = client.transact(op::kGetDevicePropDesc, {code});
                Bytes bytes;
                // A property description starts with the 2-byte property code, followed by the
                // 2-byte data type at offset 2. Both must be there before get16 reads, as it does
                // not check bounds. The value 2 is then sent as 02 for UINT8 and as 02 00 for
                // UINT16.
                if (d.data && d.data->size() >= 4) {
                    const uint16_t type = get16(*d.data, 2);
                    if (type == CAMDB_TYPE_UINT8) put8(bytes, static_cast<uint8_t>(value));
                    else if (type == CAMDB_TYPE_UINT16) put16(bytes, static_cast<uint16_t>(value));
                    else put32(bytes, value);
                }
                const Transaction t = client.transact(op::kSetDevicePropValue, {code}, bytes);
                std::printf("set 0x%04X = %u: %s\n", code, value, responseText(t.response.code).c_str());
                if (t.response.code != rc::kOk) status = 1;
                continue;
            }
            const uint32_t code = number(argument);
            const Transaction t =
                client.transact(what == "desc" ? op::kGetDevicePropDesc : op::kGetDevicePropValue, {code});
            // Both tests are needed: the code below dereferences the data, which a response may
            // come without.
            if (t.response.code != rc::kOk || !t.data) {
                std::printf("0x%04X: %s\n", code, responseText(t.response.code).c_str());
                status = 1;
                continue;
            }
            if (what == "desc") {
                std::printf("0x%04X: %s (%zu bytes)\n", code, describe(*t.data).c_str(), t.data->size());
            } else {
                std::printf("0x%04X value:", code);
                // The bytes are shown in the order received, lowest first, so a 16-bit 2 prints as
                // 02 00.
                for (uint8_t b : *t.data) std::printf(" %02X", b);
                std::printf("\n");
            }
        }
        // The answer is not looked at: the exit status speaks for the actions alone.
        client.transact(op::kCloseSession);
        return status;
    } catch (const std::exception& e) {
        // Reached for a malformed number as well as for exceptions from the client; the message
        // goes to stderr, apart from the answers on stdout.
        std::fprintf(stderr, "camdb-ptpip: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
