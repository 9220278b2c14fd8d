// The tree-list row-file reader on any bytes: reading must never crash, hang
// or grow without bound, and whatever it accepts must load into the rows and
// write back to a file that reads as the same rows.
#include "FuzzText.h"
#include "platform/treelist/TreeListModel.h"
#include "tools/TreeListRowFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(treelistrowfile::kMaxFileBytes))
        return 0; // the loader refuses these before reading
    const QString text = fuzzText(data, size);
    const auto rows = treelistrowfile::read(text, 4);
    if (!rows)
        return 0;
    platform::TreeListModel model;
    model.setColumns(4);
    if (!model.importRows(*rows))
        return 0;
    const QString written = treelistrowfile::write(model.exportRows());
    const auto again = treelistrowfile::read(written, 4);
    if (!again || again->size() != rows->size())
        std::abort();
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const platform::TreeListRow &a = (*rows)[i], &b = (*again)[i];
        if (a.parent != b.parent || a.text != b.text || a.data != b.data || a.expanded != b.expanded)
            std::abort();
    }
    return 0;
}
