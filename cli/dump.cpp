// camdb dump: the whole database as one JSON document, read through the public API
// only, in a stable order, so that the dumps of two library versions can be diffed.
#include <fmt/format.h>

#include "commands.h"
#include "model.h"

namespace inspector {

int runDump() {
    camdb::Result<Catalogue> catalogue = readCatalogue();
    if (!catalogue) return fail(catalogue.error());
    fmt::print("{}\n", catalogueJson(*catalogue).dump(1));
    return kExitOk;
}

}  // namespace inspector
