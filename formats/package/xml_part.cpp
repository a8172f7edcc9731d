#include "formats/package/xml_part.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "formats/errors.h"
#include "formats/package/package.h"
#include "formats/package/xml_check.h"
#include "texts/package_messages.h"

namespace quorvane {
namespace {

// pugixml takes all its memory through these two functions; while a budget lives on this
// thread, what it takes is counted against it and refused beyond it.
thread_local std::size_t tree_bytes_left = 0;
thread_local bool tree_budget_active = false;
thread_local bool tree_budget_exhausted = false;

void* budgeted_allocate(std::size_t size)
{
    if (tree_budget_active) {
        if (size > tree_bytes_left) {
            tree_budget_exhausted = true;
            return nullptr;
        }
        tree_bytes_left -= size;
    }
    return std::malloc(size);
}

void budgeted_deallocate(void* block)
{
    std::free(block);
}

pugi::xml_parse_result checked(const pugi::xml_parse_result& result, std::string_view file, std::string_view part)
{
    if (!result) {
        fail_part_xml(file, part, result, 0);
    }
    return result;
}

}  // namespace

// Counts what is taken while the budget lives. Frees are not given back: parsing frees next
// to nothing, and a budget lives for one parse.
PartTreeBudget::PartTreeBudget()
{
    static std::once_flag installed;
    std::call_once(installed, [] { pugi::set_memory_management_functions(budgeted_allocate, budgeted_deallocate); });
    tree_bytes_left = kMaxPartTreeBytes;
    tree_budget_exhausted = false;
    tree_budget_active = true;
}

PartTreeBudget::~PartTreeBudget()
{
    tree_budget_active = false;
}

void fail_part_xml(std::string_view file, std::string_view part, const pugi::xml_parse_result& result,
                   std::size_t offset_base)
{
    if (result.status == pugi::status_out_of_memory) {
        if (!tree_budget_exhausted) {
            // The machine ran out, not the part's budget: the caller names the file it read.
            throw std::bad_alloc();
        }
        throw DamagedPackageError(part_failure_text(file, part, texts::xml_needs_memory(kMaxPartTreeBytesText)));
    }
    throw DamagedPackageError(part_failure_text(
        file, part,
        texts::xml_not_well_formed(result.description(), offset_base + static_cast<std::size_t>(result.offset))));
}

std::string_view local_name(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

namespace {

// One pass over a name pugixml holds, where measuring it first and then looking for the colon
// would take two: millions of cells each ask it several times.
std::string_view local_name(const char* name)
{
    const char* local = name;
    const char* at = name;
    for (; *at != '\0'; ++at) {
        if (*at == ':' && local == name) {
            local = at + 1;
        }
    }
    return std::string_view(local, static_cast<std::size_t>(at - local));
}

}  // namespace

std::string_view local_name(const pugi::xml_node& node)
{
    return local_name(node.name());
}

std::string_view local_name(const pugi::xml_attribute& attribute)
{
    return local_name(attribute.name());
}

pugi::xml_parse_result parse_part_xml(pugi::xml_document& document, std::string_view xml, unsigned options,
                                      std::string_view file, std::string_view part)
{
    check_part_xml(xml, file, part);
    const PartTreeBudget budget;
    return checked(document.load_buffer(xml.data(), xml.size(), options), file, part);
}

pugi::xml_parse_result parse_part_xml_in_place(pugi::xml_document& document, std::string& xml, unsigned options,
                                               std::string_view file, std::string_view part)
{
    check_part_xml(xml, file, part);
    const PartTreeBudget budget;
    return checked(document.load_buffer_inplace(xml.data(), xml.size(), options), file, part);
}

}  // namespace quorvane
