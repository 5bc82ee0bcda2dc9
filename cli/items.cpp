/*
 * Fills a record view through the table's read functions, in item order; the first error ends the
 * reading.
 */
#include "items.h"

namespace inspector {

camdb::Result<RecordView> readRecord(const camdb::Record& record) {
    RecordView view;
    for (const ItemRow& row : kItems) {
        camdb::Result<ItemValue> value = row.read(record);
        if (!value) return value.error();
        view.items[row.number - 1] = std::move(*value);
    }
    return view;
}

}  // namespace inspector
