/*
 * Copies the name column's value out of one record; an empty value is returned as it is, and only
 * a missing column throws.
 */
#include "merge/name_column.h"

#include "merge/errors.h"
#include "texts/messages.h"
#include "texts/texts.h"

namespace quorvane {

std::string name_value_of(const ReplaceDict& record, const std::string& excel_path)
{
    const auto name_value = record.find(texts::kNameColumn);
    if (!name_value) {
        throw MissingNameColumnError(texts::name_column_missing(excel_path, texts::kSheetName, texts::kNameColumn));
    }
    return std::string(*name_value);
}

}  // namespace quorvane
