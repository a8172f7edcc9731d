#include "formats/xlsx/shared_strings.h"

#include "formats/xlsx/xml.h"

namespace quorvane {

std::vector<std::string> read_shared_strings(const Package& package, std::string_view part)
{
    std::vector<std::string> strings;
    parse_in_batches(package, part, "sst", 0, [&](const pugi::xml_node& batch) {
        for (const pugi::xml_node item : batch.children()) {
            if (item.type() == pugi::node_element && local_name(item) == "si") {
                strings.push_back(string_item_text(item));
            }
        }
    });
    strings.shrink_to_fit();
    return strings;
}

}  // namespace quorvane
