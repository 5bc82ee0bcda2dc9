// A C++20 host through the header-only layer: the catalogue's first model by ID,
// its name read back, the model-name list, and the first name's model-name
// property decoded, that property's code taken from the registry. The layer's
// parts are named too, so each must be installed.
#include <cstdio>

#include <camdb/prop_desc.hpp>
#include <camdb/properties.hpp>
#include <camdb/result.hpp>
#include <camdb/camdb.hpp>

int main() {
    camdb::Result<std::vector<uint32_t>> ids = camdb::modelIds();
    if (!ids || ids->empty()) {
        std::fputs("camdb::modelIds() gave no model\n", stderr);
        return 1;
    }
    camdb::Result<camdb::Record> record = camdb::Record::byId(ids->front());
    if (!record) {
        std::fputs("camdb::Record::byId failed\n", stderr);
        return 2;
    }
    camdb::Result<uint32_t> id = record->modelId();
    camdb::Result<std::string> name = record->modelName();
    if (!id || *id != ids->front() || !name || name->empty()) {
        std::fputs("the record does not give its model back\n", stderr);
        return 3;
    }
    camdb::Result<std::vector<std::string>> names = camdb::modelNames();
    if (!names || names->empty()) {
        std::fputs("camdb::modelNames() gave no name\n", stderr);
        return 4;
    }
    const camdb::PropertyInfo* modelName = camdb::findProperty(0xD032);
    if (modelName == nullptr || !modelName->valued) {
        std::fputs("the registry does not hold the model-name property, answered by both functions\n", stderr);
        return 6;
    }
    camdb::Result<camdb::PropertyDescription> described = camdb::describeProperty(names->front(), modelName->code);
    if (!described || described->current.text != names->front()) {
        std::fputs("the model-name property does not give the first listed name back\n", stderr);
        return 5;
    }
    std::printf("C++20 host: %zu models, first \"%s\"; %zu model names\n", ids->size(), name->c_str(),
                names->size());
    return 0;
}
