// A C++20 host through the header-only layer: the catalogue's first model by ID,
// its name read back, and the model-name list.
#include <cstdio>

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
    std::printf("C++20 host: %zu models, first \"%s\"; %zu model names\n", ids->size(), name->c_str(),
                names->size());
    return 0;
}
