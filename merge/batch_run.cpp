#include "merge/batch_run.h"

#include <future>
#include <mutex>
#include <optional>

#include "formats/file_system.h"
#include "formats/flushing_behind.h"
#include "formats/thread_start.h"
#include "merge/excel_data.h"
#include "merge/filling_ahead.h"
#include "merge/name_column.h"
#include "texts/messages.h"
#include "texts/texts.h"

namespace quorvane {
namespace {

// Held for a whole run, so a later run writes nothing until the earlier one has ended.
std::mutex& batch_run_claim()
{
    static std::mutex claim;
    return claim;
}

// Tells the template's thread the table's keys once, or that there are none: it waits for them,
// and so would anything waiting for it. Destroyed before the template's read is waited for.
class KeysTold {
public:
    explicit KeysTold(std::promise<ReplaceDict::Keys>& keys) : keys_(keys) {}
    ~KeysTold() { tell(nullptr); }
    KeysTold(const KeysTold&) = delete;
    KeysTold& operator=(const KeysTold&) = delete;

    void tell(const ReplaceDict::Keys& keys)
    {
        if (!told_) {
            told_ = true;
            keys_.set_value(keys);
        }
    }

private:
    std::promise<ReplaceDict::Keys>& keys_;
    bool told_ = false;
};

}  // namespace

void run_batch(const std::string& word_path, const std::string& excel_path, const LineSink& diagnostics,
               const LineSink& run_log)
{
    run_batch(word_path, excel_path, BatchSinks{diagnostics, diagnostics, {}, run_log, {}, {}});
}

void run_batch(const std::string& word_path, const std::string& excel_path, const BatchSinks& sinks,
               const std::vector<SparedFile>& also_spared, FillWay way)
{
    std::lock_guard claim(batch_run_claim());

    sinks.paths(excel_path);
    sinks.paths(word_path);
    // The template is read and parsed on another core while the table is read, and made
    // ready for the table's keys as soon as row 1 has given them. What reading it threw is
    // only seen by the first record.
    std::promise<ReplaceDict::Keys> keys;
    std::future<TemplateRead> template_read = starting_thread(texts::ThreadTask::ReadTemplate, [&] {
        return std::async(std::launch::async, [&, way, known = keys.get_future()]() mutable {
            return read_template(word_path, way, std::move(known));
        });
    });
    KeysTold keys_told(keys);
    const ReplaceDictList replace_dict_list =
        naming_file_when_memory_runs_out(excel_path, texts::FileAction::Read, [&] {
            return getExcelData(excel_path, texts::kSheetName,
                                [&](const ReplaceDict::Keys& row_1) { keys_told.tell(row_1); });
        });
    keys_told.tell(nullptr);
    if (sinks.records) {
        sinks.records(replace_dict_list.size());
    }
    std::vector<SparedFile> spared{{texts::InputRole::Template, word_path}, {texts::InputRole::Table, excel_path}};
    spared.insert(spared.end(), also_spared.begin(), also_spared.end());
    ensure_outputs_spare(word_path, replace_dict_list, spared);

    FillingAhead filling(word_path, replace_dict_list, template_read.get(), [&](const ReplaceDict& record) {
        return new_word(word_path, name_value_of(record, excel_path));
    });
    RereadFile word_file(word_path);
    const std::string folder = save_word_path(word_path);
    const NameLimit name_limit = name_limit_in(folder);
    // A run without records writes nothing, and makes nothing durable.
    std::optional<FlushingBehind> flushing;
    if (!replace_dict_list.empty()) {
        flushing.emplace(folder);
    }
    std::size_t done = 0;
    for (const ReplaceDict& record : replace_dict_list) {
        ++done;
        sinks.paths(folder);
        const std::string name_value = name_value_of(record, excel_path);
        const std::string output_path = new_word(word_path, name_value);
        sinks.paths(output_path);

        const std::string& template_bytes = naming_file_when_memory_runs_out(
            word_path, texts::FileAction::Read, [&]() -> const std::string& { return word_file.read(); });
        FilledRecord filled = filling.take(done - 1, template_bytes);
        if (sinks.trace_lines) {
            sinks.trace_lines(filled.trace_text);
        } else {
            filled.send_traces(sinks.traces);
        }
        if (filled.failure) {
            std::rethrow_exception(filled.failure);
        }
        if (!is_acceptable_name_value(name_value)) {
            const std::string shown = visible_name(name_value);
            throw RefusedNameError(texts::name_refused(new_word(word_path, shown), shown));
        }
        if (const std::size_t length = name_length(std::string_view(output_path).substr(folder.size()));
            length > name_limit.longest) {
            throw RefusedNameError(
                texts::name_too_long(output_path, done + 1, name_value, length, name_limit.unit, name_limit.longest));
        }
        naming_file_when_memory_runs_out(output_path, texts::FileAction::Write,
                                         [&] { write_file_atomically(output_path, filled.package); });
        if (sinks.saved) {
            sinks.saved(output_path, done + 1);
        }
        if (done == replace_dict_list.size()) {
            // The last progress line promises that every document is on the disk.
            flushing->finish();
        }

        sinks.run_log(texts::progress_line(replace_dict_list.size(), done));
        sinks.run_log(texts::hyphen_line());
        if (sinks.progress) {
            sinks.progress(done, replace_dict_list.size());
        }
        filling.give_back(std::move(filled));
    }
}

}  // namespace quorvane
